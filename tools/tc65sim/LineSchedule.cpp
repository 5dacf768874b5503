/*
 * Each chunk starts when it is ready and the line is free, then takes count × 12 bits at baud,
 * rounded to the nearest nanosecond: 10 bytes at 9600 take 12.5 ms.
 */
#include "LineSchedule.h"

#include <algorithm>

int64_t TLineSchedule::Crossed(int64_t readyNs, size_t count) {
    const int64_t start = std::max(readyNs, busyUntilNs_);
    const int64_t bits = int64_t(count) * kBitsPerByte;
    busyUntilNs_ = start + (bits * 1000000000 + baud_ / 2) / baud_;
    return busyUntilNs_;
}
