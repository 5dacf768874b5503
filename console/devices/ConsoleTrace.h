// The console's developer trace, "desk.console" (off by default): commands
// a window does not take, windows auto-poll passes over, closes refused and
// requests the controller refused. Switch it on with
// QT_LOGGING_RULES="desk.console.debug=true".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDeskConsole)
