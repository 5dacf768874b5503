/*
 * Defines the category; messages below warning stay off unless logging rules enable them.
 */
#include "PlatformTrace.h"

Q_LOGGING_CATEGORY(lcPlatform, "desk.platform", QtWarningMsg)
