// How the simulator ends on a fatal error: the reason on standard error and
// exit status 2, which whoever started it reads as a broken rig, never as
// the outcome of a run.
#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FailSimulator(const QString& text) {
    std::fprintf(stderr, "tc65sim: %s\n", qPrintable(text));
    std::exit(2);
}
