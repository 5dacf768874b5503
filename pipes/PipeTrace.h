// Tubelink's developer trace, "desk.pipes" (off by default): peers refused
// for their user and connections ended for an oversized message. It may be
// written from the worker threads. QT_LOGGING_RULES="desk.pipes.debug=true"
// switches it on; the owner's callbacks are not this.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPipes)
