// The packet protocol engine: runs one request/answer exchange with a
// station. It cuts the request into framed, seven-bit packed packets with a
// check value, hands them one by one to the link host, waits for receipts
// where the transport uses them, resends on a receipt time-out, then collects
// the answer packets through its receiver.
#pragma once

#include "FrameFields.h"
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
    static constexpr int kMaxAnswerBytes = 1 << 20;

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
    // The status text of the wait that ended the last exchange (no receipt
    // or no answer packet in time); empty when it ended otherwise.
    const QString& TimeoutText() const { return timeoutText_; }

private:
    // Frame bytes by their position on the line: index 0 (STX) is not stored,
    // so a frame occupies positions 1..255.
    using TFrameBuffer = std::array<uint8_t, framing::kMaxFrameContent + 1>;

    QString RefusalReason(const TStancDescription& station, const TSimpleOrbelineQuery& query) const;
    void AdvanceRequestNo();
    void BuildPackets(const TDinamicByteArray& data);
    TLinkPacket MakeRequestPacket(const uint8_t* data, int count, bool last) const;
    int CountTotalPackets(const TSimpleOrbelineQuery& query) const;

    void RunWaitLoop();
    bool WaitDeadlineEnds();
    bool SendFirstPacket(bool isNew);
    void PacketDelivered();
    void EnterAnswerWait(double dataTimeout);
    double DataTimeout();
    void DropPartialAnswer();
    bool ExchangeRunning() const;

    bool ProcessByte(const TLinkPacket& packet, uint8_t byte);
    void StoreFrameByte(uint8_t byte);
    void ReceiptArrived();
    bool FrameComplete(const TLinkPacket& packet);
    bool CrcMatches(const TFrameBuffer& frame, int length);
    bool AddressedToExchange(const TFrameBuffer& frame) const;
    void AcceptAnswerFrame(const TFrameBuffer& frame, int length);
    bool AppendAnswerData(const TFrameBuffer& frame, int length);
    void HandleErrorAnswer(uint8_t code);

    void Log(const QString& text);
    void ReportProgress();
    void SetResult(int result);

    IControllerLink& link_;
    ILinkEnvironment& env_;
    int maxPacketData_ = 26;
    uint8_t requestNo_ = framing::kFirstRequestNo;
    TProtocolState state_ = psIdle;

    uint8_t packetNo_ = 1;  // next packet to build, then the answer packet awaited
    bool inFrame_ = false;
    int rxCount_ = 0;
    uint16_t answerRoute_ = 0;
    double deadline_ = 0;
    TDataReceiv* answer_ = nullptr;  // the caller's record, only while an exchange runs
    bool answerExpected_ = false;
    int totalPackets_ = 0;
    int donePackets_ = 0;
    int receiptSendsLeft_ = 0;
    TFrameBuffer rxFrame_{};
    int strayBytes_ = 0;               // bytes of the block being read that stood outside a frame
    TFrameBuffer prevFrame_{};         // the last complete frame, to drop repetitions
    std::deque<TLinkPacket> packets_;  // undelivered request packets; the first is in flight
    TStancDescription station_;
    QString timeoutText_;
};
