// A link host and a program environment for driving the packet protocol
// without a program around it. The host records what the protocol reports
// and sends; the environment runs a fake millisecond clock that advances
// 1 ms per wait and, at each wait, delivers the bytes (or runs the actions)
// scheduled for that moment, so time-outs are exact and take no real time.
// Header-only: the fuzz targets use it too.
#pragma once

#include "FrameCodec.h"
#include "FrameFields.h"
#include "core/ControllerLink.h"
#include "core/LinkEnvironment.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

using TBytes = TDinamicByteArray;

class TFakeLinkHost : public IControllerLink {
public:
    TSelectedState selected;
    TProtocolSettings timeouts;  // handed out as they stand
    bool busy = false;
    bool abort = false;
    TDialUp dialUp = TDialUp::ModemOrDevice;
    bool transmitSucceeds = true;
    bool ticketSucceeds = true;
    // The peer's reaction to a sent packet; runs inside TransmitPacket, as a
    // real transport serves events while it sends.
    std::function<void(const TLinkPacket&)> onTransmit;

    QStringList statusTexts;
    QStringList logLines;
    std::vector<int> progress;
    std::vector<TLinkPacket> sent;
    int sends = 0;  // TransmitPacket calls so far, counting the one being made
    int ticketsSent = 0;
    int abortClears = 0;  // SetAbort(false) calls
    std::vector<bool> hostEnabledCalls;

    // Hands bytes to the registered receiver, cut into packets of at most 256.
    void Deliver(const TBytes& bytes, uint8_t kind = lpkReceived) {
        for (size_t start = 0; start < bytes.size(); start += TLinkPacket::kBytesSize) {
            TLinkPacket packet;
            packet.Kind = kind;
            packet.Count = static_cast<int32_t>(std::min(TLinkPacket::kBytesSize, bytes.size() - start));
            std::copy_n(bytes.begin() + start, packet.Count, packet.Bytes.begin());
            DeliverPacket(packet);
        }
    }
    void DeliverPacket(const TLinkPacket& packet) {
        if (receiver_)
            receiver_(packet);
    }
    bool HasReceiver() const { return static_cast<bool>(receiver_); }
    TModemSettings& Modem() { return modem_; }

    TSelectedState* GetSelectedState() override { return &selected; }
    bool GetBusy() override { return busy; }
    void SetBusy(bool value) override { busy = value; }
    void SetStatusText(const QString& text) override { statusTexts << text; }
    void AddLogLine(const QString& text) override { logLines << text; }
    void GetErrorText(uint16_t code, QString& text) override { text = ControllerErrorText(code); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    bool GetAbort() override { return abort; }
    void SetAbort(bool value) override {
        abortClears += value ? 0 : 1;
        abort = value;
    }
    bool GetClosing() override { return false; }
    void GetTimeouts(TProtocolSettings& settings) override { settings = timeouts; }
    TDevicePassword* GetPasswordPtr() override { return &password_; }
    int OpenChannel(const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv&) override { return ocFailed; }
    bool AskPassword(bool) override { return true; }
    void GetPathCollection(TPathCollection& paths) override { paths = {}; }
    void SetHostEnabled(bool value) override { hostEnabledCalls.push_back(value); }
    TDialUp GetDialUp() override { return dialUp; }
    TModemSettings* GetModemSettings() override { return &modem_; }
    void SetReceiver(TPacketReceiver receiver) override { receiver_ = std::move(receiver); }
    // Like a transport, serves events first and reads the packet after them.
    bool TransmitPacket(TLinkPacket& packet) override {
        ++sends;
        if (onTransmit)
            onTransmit(packet);
        sent.push_back(packet);
        return transmitSucceeds;
    }
    bool TransmitTicket(const TLinkPacket*) override {
        ++ticketsSent;
        return ticketSucceeds;
    }

private:
    TPacketReceiver receiver_;
    TDevicePassword password_;
    TModemSettings modem_;
};

class TFakeLinkEnvironment : public ILinkEnvironment {
public:
    explicit TFakeLinkEnvironment(TFakeLinkHost& host) : host_(host) {}

    uint32_t ticks = 1000;
    bool terminating = false;
    QDateTime now{QDate(2026, 3, 14), QTime(9, 26, 53)};
    QStringList errorBoxes;
    int waits = 0;

    // Runs action at the first wait that brings the clock afterMs past now.
    void Schedule(uint32_t afterMs, std::function<void()> action) {
        schedule_.emplace(ticks + afterMs, std::move(action));
    }
    void Arrive(uint32_t afterMs, TBytes bytes) {
        Schedule(afterMs, [this, bytes = std::move(bytes)] { host_.Deliver(bytes); });
    }

    void WaitForEvents(int) override {
        ++waits;
        ++ticks;
        while (!schedule_.empty() && schedule_.begin()->first <= ticks) {
            auto action = std::move(schedule_.begin()->second);
            schedule_.erase(schedule_.begin());
            action();
        }
    }
    bool Terminating() override { return terminating; }
    void Sleep(int ms) override { ticks += static_cast<uint32_t>(ms); }
    QDateTime Now() override { return now; }
    TTickClock& Clock() override { return clock_; }
    void ShowErrorMessage(const QString& text) override { errorBoxes << text; }

private:
    TFakeLinkHost& host_;
    TTickClock clock_{[this] { return ticks; }};
    std::multimap<uint32_t, std::function<void()>> schedule_;  // equal moments keep their order
};

// Packet code of answer packet index (0-based) out of count: numbers run
// 1..121 and start again at 1.
inline uint8_t AnswerPacketCode(size_t index, size_t count) {
    const int number = static_cast<int>(index % framing::kLastPacketNo) + 1;
    return framing::PacketCode(number, index + 1 == count);
}

// A frame around already packed data, with the CRC the controller computes.
inline TBytes CheckedFrame(uint16_t answerRoute, uint8_t requestNo, uint8_t code, const TBytes& packed) {
    TBytes frame{0x02, uint8_t(answerRoute >> 8), uint8_t(answerRoute), requestNo, code};
    frame.reserve(frame.size() + packed.size() + 3);
    frame.insert(frame.end(), packed.begin(), packed.end());
    const uint16_t crc = FrameCrc(frame.data() + 3, static_cast<int>(frame.size()) - 3);
    frame.push_back(uint8_t(crc));
    frame.push_back(uint8_t(crc >> 8));
    frame.push_back(0x03);
    return frame;
}

// An answer frame as the controller puts it on the line.
inline TBytes AnswerFrame(uint16_t answerRoute, uint8_t requestNo, uint8_t code, TBytes data) {
    int packed = static_cast<int>(data.size());
    data.resize(PackedLength(packed) + 1);
    PackSevenBit(data.data(), packed);
    data.resize(packed);
    return CheckedFrame(answerRoute, requestNo, code, data);
}

// The frames of a whole answer, one per data chunk, back to back.
inline TBytes AnswerStream(uint16_t answerRoute, uint8_t requestNo, const std::vector<TBytes>& chunks) {
    TBytes stream;
    for (size_t i = 0; i < chunks.size(); ++i) {
        const TBytes frame = AnswerFrame(answerRoute, requestNo, AnswerPacketCode(i, chunks.size()), chunks[i]);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}
