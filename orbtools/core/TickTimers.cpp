/*
 * Elapsed time is measured from a start tick, a last tick and a wrap count, so readings keep
 * rising across the counter's wrap.
 */
#include "core/TickTimers.h"

#include <chrono>
#include <thread>

namespace orb {

void StartTickTimer(TTickTimerState& timer, uint32_t now) { timer = {0, now, now}; }

int64_t ReadTickTimer(TTickTimerState& timer, uint32_t now) {
    // A reading below the previous one counts as one wrap. Starting at 0xFFFFFF00 and then reading
    // 0x100 gives 2^32 + 0x100 − 0xFFFFFF00 = 512.
    if (timer.LastTick > now)
        timer.Wraps = static_cast<int32_t>(static_cast<uint32_t>(timer.Wraps) + 1);
    timer.LastTick = now;
    return int64_t(timer.Wraps) * 4294967296LL + now - timer.StartTick;
}

bool TickTimerReached(TTickTimerState& timer, uint32_t seconds, uint32_t now) {
    return ReadTickTimer(timer, now) >= int64_t(seconds) * 1000;
}

void WaitOnTicks(int32_t ms, const std::function<uint32_t()>& ticks) {
    if (ms <= 0)
        return;
    TTickTimerState timer;
    StartTickTimer(timer, ticks());
    while (ReadTickTimer(timer, ticks()) < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace orb
