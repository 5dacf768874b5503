// When bytes cross a paced serial line: each direction carries one chunk
// after the other at rate/12 bytes a second (8 data bits, even parity, two
// stop bits), and a chunk counts as across when its last byte is. Times are
// absolute nanoseconds on a monotonic clock, so lateness in acting on them
// never adds up.
#pragma once

#include <cstddef>
#include <cstdint>

class TLineSchedule {
public:
    static constexpr int kBitsPerByte = 12;

    explicit TLineSchedule(int baud) : baud_(baud) {}

    // A chunk of count bytes handed to the line at readyNs is across at the
    // returned time; the line is busy with it until then.
    int64_t Crossed(int64_t readyNs, size_t count);
    // A new connection: the line is idle.
    void Reset() { busyUntilNs_ = 0; }

private:
    int baud_;
    int64_t busyUntilNs_ = 0;
};
