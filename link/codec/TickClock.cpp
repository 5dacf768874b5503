/*
 * Turns a wrapping 32-bit tick source into a running total of milliseconds; Deadline and
 * DeadlinePassed both call Now, so every call also advances the total.
 */
#include "TickClock.h"

#include <chrono>
#include <utility>

TTickClock::TTickClock(TTickSource source) : source_(std::move(source)) {}

double TTickClock::Now() {
    // last_ starts at 0, so the first call adds the source's whole current value.
    const uint32_t now = source_();
    total_ += static_cast<uint32_t>(now - last_);  // modulo 2^32: a wrap adds just the elapsed time
    last_ = now;
    return total_;
}

double TTickClock::Deadline(double deltaMs) { return Now() + deltaMs; }

bool TTickClock::DeadlinePassed(double deadline) { return Now() > deadline; }

uint32_t SystemTickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TTickClock& ThreadTickClock() {
    // thread_local gives each thread its own total_ and last_.
    thread_local TTickClock clock(SystemTickCount);
    return clock;
}
