#include "HostTrace.h"

// Warnings only unless switched on: the trace costs nothing in normal use.
Q_LOGGING_CATEGORY(lcHost, "desk.host", QtWarningMsg)
