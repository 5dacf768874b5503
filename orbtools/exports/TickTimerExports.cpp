// Exports of the tick timers and the zone time: thin wrappers over
// core/TickTimers (on the shared SystemTickCount) and core/ZoneTime.
#include "OrbTools.h"
#include "TickClock.h"
#include "core/TickTimers.h"
#include "core/ZoneTime.h"
#include "exports/CConventions.h"

#include <cstdlib>
#include <limits>

using namespace orb;

namespace {

// The timer read through the core: the record is copied in and back, so
// the core keeps no C types.
template <typename F>
auto WithTimer(TTickTimer& timer, F use) {
    // The C record is copied into the core's state, the routine runs, and all three fields are
    // copied back afterwards. Reads write back too, so every reading export takes a non-const
    // timer.
    TTickTimerState state{timer.Wraps, timer.LastTick, timer.StartTick};
    const auto result = use(state);
    timer = {state.Wraps, state.LastTick, state.StartTick};
    return result;
}

}  // namespace

extern "C" {

ORB_API bool InitializeTickTimer(TTickTimer* timer) noexcept {
    if (!timer)
        return false;
    return WithTimer(*timer, [](TTickTimerState& state) {
        // The start is the current SystemTickCount, so a re-initialized timer counts from now.
        StartTickTimer(state, SystemTickCount());
        return true;
    });
}

ORB_API TTickTimer* CreateTickTimer(void) noexcept {
    // malloc rather than new, so that DestroyTickTimer's free matches and the record lives on the
    // one C heap. A failed allocation returns NULL without any initialization.
    auto* timer = static_cast<TTickTimer*>(std::malloc(sizeof(TTickTimer)));
    if (timer)
        InitializeTickTimer(timer);
    return timer;
}

ORB_API void DestroyTickTimer(TTickTimer** timer) noexcept {
    if (!timer)
        return;
    // The caller's pointer is cleared before the memory is freed, so it never points at freed
    // memory. A second Destroy then frees NULL, which does nothing.
    TTickTimer* const record = *timer;
    *timer = nullptr;
    std::free(record);
}

ORB_API int64_t GetTickTimerElapsedMilliSeconds(TTickTimer* timer) noexcept {
    if (!timer)
        return -1;
    return WithTimer(*timer, [](TTickTimerState& state) { return ReadTickTimer(state, SystemTickCount()); });
}

ORB_API double GetTickTimerElapsedTime(TTickTimer* timer) noexcept {
    if (!timer)
        return std::numeric_limits<double>::quiet_NaN();
    // Milliseconds over kMsPerDay give days in the date-time form: 43,200,000 ms is 0.5, half a
    // day. The NULL check comes first because otherwise the -1 would turn into a small negative
    // time.
    return static_cast<double>(GetTickTimerElapsedMilliSeconds(timer)) / kMsPerDay;
}

ORB_API bool ItIsTickTimerTimeout(TTickTimer* timer, uint32_t seconds) noexcept {
    if (!timer)
        return false;
    return WithTimer(*timer,
                     [&](TTickTimerState& state) { return TickTimerReached(state, seconds, SystemTickCount()); });
}

// The tick function itself is passed, not one reading, so WaitOnTicks can read the counter as
// often as it needs.
ORB_API void ThreadWaiting(int32_t ms) noexcept { WaitOnTicks(ms, SystemTickCount); }

ORB_API int32_t GetSystemZone(double d) noexcept {
    // 0, standard time, is also Guarded's fallback.
    return Guarded(0, [&] { return ZoneOfDateTime(d, SystemZoneRecord()); });
}

ORB_API double GetDatetimeByZone(int32_t zone1, int32_t zone2, double d) noexcept {
    // The fallback is d unchanged, the same result the header gives for a zone without daylight
    // saving.
    return Guarded(d, [&] { return MoveBetweenZones(zone1, zone2, d, SystemZoneRecord()); });
}

}  // extern "C"
