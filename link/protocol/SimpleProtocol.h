// The packet protocol engine: runs one request/answer exchange with a
// station. It cuts the request into framed, seven-bit packed packets with a
// check value, hands them one by one to the link host, waits for receipts
// where the transport uses them, resends on a receipt time-out, then collects
// the answer packets through its receiver.
#pragma once

#include "core/ControllerLink.h"
#include "core/LinkEnvironment.h"

#include <array>
#include <deque>

enum TProtocolState : uint8_t {
    psIdle = 0,
    psSendNext = 1,
    psWaitReceipt = 2,
    psWaitAnswer = 3,
    psStopped = 4,
    psAnswerComplete = 5,
};

class TSimpleProtocolObject {
public:
    static constexpr int kMinPacketData = 1;
    static constexpr int kMaxPacketData = 216;  // 216 bytes pack into 247: a frame of exactly 256
    static constexpr int kLastPacketNo = 121;

    TSimpleProtocolObject(IControllerLink& link, ILinkEnvironment& environment);

    // Data bytes per request packet; values outside 1..216 are refused.
    bool SetMaxPacketData(int value);
    int MaxPacketData() const { return maxPacketData_; }

    // One exchange; called only by OpenChannel. On return answer.Result holds
    // the number of answer bytes (> 0), 0 (try again) or -1 (do not retry).
    void Exchange(const TStancDescription& station, const TSimpleOrbelineQuery& query, TDataReceiv& answer);

    // The receiver registered with the link host during an exchange.
    void ReceivePacket(const TLinkPacket& packet);

    TProtocolState State() const { return state_; }
    uint8_t RequestNo() const { return requestNo_; }

private:
    // ... the implementation's fields and helpers
    IControllerLink& link_;
    ILinkEnvironment& env_;
    int maxPacketData_ = 26;
    uint8_t requestNo_ = 0x81;
    TProtocolState state_ = psIdle;
};
