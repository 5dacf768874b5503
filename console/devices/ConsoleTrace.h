// The console's developer trace, "desk.console" (off by default): commands
// a window does not take, windows auto-poll passes over, closes refused,
// requests the controller refused, and the cause behind a box that tells
// the operator only that the station tables or a value failed. Switch it on
// with QT_LOGGING_RULES="desk.console.debug=true".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDeskConsole)
