/*
 * Defines the desk.pipes trace category; only warnings and above show by default.
 */
#include "PipeTrace.h"

Q_LOGGING_CATEGORY(lcPipes, "desk.pipes", QtWarningMsg)
