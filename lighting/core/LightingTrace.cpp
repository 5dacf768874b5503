/*
 * Defines the trace category; only warnings and above pass unless rules enable more.
 */
#include "LightingTrace.h"

Q_LOGGING_CATEGORY(lcLighting, "desk.lighting", QtWarningMsg)
