/*
 * Defines the link library's logging category; its debug and info messages stay off until logging
 * rules enable them.
 */
#include "LinkTrace.h"

Q_LOGGING_CATEGORY(lcDeskLink, "desk.link", QtWarningMsg)
