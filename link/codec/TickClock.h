// A monotonic millisecond clock for all waits of the link. It accumulates a
// 32-bit millisecond tick counter, adding the elapsed time modulo 2^32, so
// the clock never goes back when the counter wraps. Each thread has its own
// clock; tests give a clock their own tick source.
#pragma once

#include <cstdint>
#include <functional>

using TTickSource = std::function<uint32_t()>;

class TTickClock {
public:
    explicit TTickClock(TTickSource source);

    double Now();                          // ms, monotonic
    double Deadline(double deltaMs);       // Now() + delta
    bool DeadlinePassed(double deadline);  // Now() > deadline (equal is not passed)

private:
    TTickSource source_;
    double total_ = 0;
    uint32_t last_ = 0;
};

// The system's 32-bit millisecond tick counter (monotonic, wraps after 2^32 ms).
uint32_t SystemTickCount();

// The calling thread's clock over SystemTickCount.
TTickClock& ThreadTickClock();
