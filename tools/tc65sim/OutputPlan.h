// What the simulated controller writes, as a sequence of steps: each step
// waits, writes its bytes in one write, may pour noise after them and may
// close the connection after.
#pragma once

#include "FaultPlan.h"
#include "SimFrames.h"

struct TOutStep {
    TBytes bytes;
    int delayMs = 0;          // wait before the write
    bool closeAfter = false;  // close the connection after the write
    // After the bytes: this many bytes of noise (TNoise), written as fast
    // as the line takes them.
    int64_t noise = 0;
    bool refuseAfter = false;  // after the close: take no more connections
};
using TOutPlan = std::vector<TOutStep>;

// Noise for the garbage fault: the same bytes in every run, every value
// but 0xEE, so it holds frame bytes (02, 03, 06) at random places yet never
// the device-online marker 02 EE 38 03.
class TNoise {
public:
    TBytes Next(size_t count);

private:
    uint32_t state_ = 0x2545F491;
};

// The receipt of one request frame, as the receipt faults leave it.
TOutPlan ReceiptPlan(const std::vector<TFault>& faults);

// Frames an answer message into packets (answerRoute, requestNo, packetData
// data bytes each) and commits the answer faults on it.
class TAnswerPlanner {
public:
    TAnswerPlanner(uint16_t answerRoute, int packetData) : route_(answerRoute), packetData_(packetData) {}
    TOutPlan Plan(uint8_t requestNo, TBytes message, const std::vector<TFault>& faults) const;

private:
    TBytes MessageAfterFaults(TBytes message, const std::vector<TFault>& faults) const;
    std::vector<TBytes> FramesAfterFaults(uint8_t requestNo, const TBytes& message,
                                          const std::vector<TFault>& faults) const;
    TOutPlan Steps(std::vector<TBytes> frames, const std::vector<TFault>& faults) const;

    uint16_t route_;
    int packetData_;
};
