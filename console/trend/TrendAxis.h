// The trend chart's value axis: whole-number ticks at a step of 1 or more
// (1, 2, 5, 10, 20, 50, ...), so that no two ticks show the same label, and
// no more ticks than the chart has room to label.
#pragma once

#include <cstdint>

struct TTrendAxis {
    double Low = 0;   // the lowest tick: a multiple of the step at or below the lowest reading
    double High = 0;  // the highest tick: a multiple of the step at or above the highest
    double Step = 1;
    int Ticks = 2;  // (High - Low) / Step + 1

    bool operator==(const TTrendAxis&) const = default;
};

// The axis for readings from low to high with at most maxTicks ticks (at
// least 2). A flat trend gets one step below and above its value, so its
// line runs through the middle of the chart.
TTrendAxis TrendAxis(int64_t low, int64_t high, int maxTicks);
