#include "trend/TrendAxis.h"

#include <algorithm>

namespace {

// 128 bits: a 64-bit reading rounded out to a multiple of the step may lie
// beyond the 64-bit range.
using TWide = __int128;

TWide FloorDiv(TWide value, TWide step) { return value / step - (value % step < 0 ? 1 : 0); }
TWide CeilDiv(TWide value, TWide step) { return value / step + (value % step > 0 ? 1 : 0); }

}  // namespace

TTrendAxis TrendAxis(int64_t low, int64_t high, int maxTicks) {
    maxTicks = std::max(maxTicks, 2);
    TWide from = std::min(low, high);
    TWide to = std::max(low, high);
    if (from == to) {
        --from;
        ++to;
    }
    // The smallest step of the 1-2-5 series that needs no more ticks; the
    // loop ends by 10^20 at the latest, as a step above the whole range
    // needs two ticks.
    for (TWide magnitude = 1;; magnitude *= 10) {
        for (const int factor : {1, 2, 5}) {
            const TWide step = magnitude * factor;
            const TWide first = FloorDiv(from, step);
            const TWide last = CeilDiv(to, step);
            if (last - first + 1 <= maxTicks)
                return {double(first * step), double(last * step), double(step), int(last - first + 1)};
        }
    }
}
