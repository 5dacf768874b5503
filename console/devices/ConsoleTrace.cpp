/*
 * Defines the category with warnings on and debug messages off unless logging rules enable them.
 */
#include "devices/ConsoleTrace.h"

Q_LOGGING_CATEGORY(lcDeskConsole, "desk.console", QtWarningMsg)
