/*
 * Defines the trace category, off below warnings unless rules enable it.
 */
#include "core/OrbTrace.h"

Q_LOGGING_CATEGORY(lcOrbTools, "desk.orbtools", QtWarningMsg)
