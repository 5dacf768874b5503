// Interval timers over a 32-bit millisecond tick counter that keep counting
// across its wrap-around, provided they are read at least once per wrap
// period (each reading notes a wrap as a decrease since the one before).
// The counter is handed in, so a test can start one just before a wrap.
#pragma once

#include <cstdint>
#include <functional>

namespace orb {

struct TTickTimerState {
    int32_t Wraps = 0;
    uint32_t LastTick = 0;
    uint32_t StartTick = 0;
};

void StartTickTimer(TTickTimerState& timer, uint32_t now);
// Milliseconds since the start; notes the reading in the timer.
int64_t ReadTickTimer(TTickTimerState& timer, uint32_t now);
// Whether the elapsed milliseconds have reached seconds x 1000.
bool TickTimerReached(TTickTimerState& timer, uint32_t seconds, uint32_t now);

// Blocks until ms milliseconds of the counter have passed, sleeping 1 ms
// between readings; at once for 0 or less.
void WaitOnTicks(int32_t ms, const std::function<uint32_t()>& ticks);

}  // namespace orb
