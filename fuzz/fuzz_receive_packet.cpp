// Runs one exchange of the packet protocol against a peer whose every byte
// comes from the input: raw received packets (any kind, any Count, any
// bytes), or answer frames with a valid route, request number and CRC around
// fuzzed codes and data, cut into packets anywhere. Whatever arrives, the
// exchange must end cleanly with a consistent answer.
#include "../tests/protocol/FakeLinkHost.h"
#include "protocol/SimpleProtocol.h"

#include "FuzzInput.h"
#include "LineBytes.h"

#include <cstdlib>

namespace {

struct TConfig {
    bool framed;
    bool answerExpected;
    bool errorDialog;
    bool ticketsFail;
    int failingSend;  // 0: every send succeeds
    uint8_t typ;
    TProtocolSettings timeouts;
    int maxPacketData;
    int requestLength;
    int cutSize;
};

TConfig ReadConfig(TFuzzInput& in) {
    const uint8_t flags = in.Byte();
    const uint8_t times = in.Byte();
    TConfig config{};
    config.framed = flags & 0x01;
    config.answerExpected = !(flags & 0x02);
    config.errorDialog = flags & 0x04;
    config.ticketsFail = (flags & 0x38) == 0x38;
    config.typ = (flags & 0x40) ? 4 : 10;
    config.timeouts.ReceiptSends = (times & 0x03) - 1;  // -1 (none) to 2
    config.timeouts.ReceiptTimeout = 1 + (times >> 2 & 0x07);
    config.timeouts.DataTimeout = 1 + (times >> 5);
    config.maxPacketData = 1 + in.Byte() % TSimpleProtocolObject::kMaxPacketData;
    config.requestLength = 1 + in.Byte();
    config.cutSize = 1 + in.Byte();
    config.failingSend = (flags & 0x80) ? 1 + config.cutSize % 4 : 0;
    return config;
}

// Raw mode: [kind][count low][count high][bytes...] per packet.
std::vector<TLinkPacket> RawPackets(TFuzzInput& in) {
    std::vector<TLinkPacket> packets;
    while (!in.Empty()) {
        TLinkPacket packet;
        const uint8_t kind = in.Byte();
        packet.Kind = kind < 0xC0 ? std::array<uint8_t, 3>{lpkReceived, lpkReceived2, lpkReceipt}[kind % 3] : kind;
        const uint8_t low = in.Byte();
        packet.Count = static_cast<int16_t>(low | in.Byte() << 8);
        const TBytes bytes = in.Take(std::clamp<int>(packet.Count, 0, TLinkPacket::kBytesSize));
        std::copy(bytes.begin(), bytes.end(), packet.Bytes.begin());
        packets.push_back(packet);
    }
    return packets;
}

// Framed mode: [code][length][data...] per frame. A code with bit 7 clear
// stands for the code the receiver awaits next (the last frame carries the
// final code), so multi-packet answers are easy to reach.
TBytes FramedStream(TFuzzInput& in, uint16_t answerRoute, uint8_t requestNo) {
    std::vector<std::pair<uint8_t, TBytes>> frames;
    while (!in.Empty()) {
        const uint8_t code = in.Byte();
        frames.emplace_back(code, in.Take(in.Byte()));
    }
    TBytes stream;
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint8_t code = frames[i].first & 0x80 ? frames[i].first : AnswerPacketCode(i, frames.size());
        const TBytes frame = AnswerFrame(answerRoute, requestNo, code, frames[i].second);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

std::vector<TLinkPacket> CutIntoPackets(const TBytes& stream, int cutSize) {
    std::vector<TLinkPacket> packets;
    for (size_t start = 0; start < stream.size(); start += cutSize) {
        TLinkPacket packet;
        packet.Kind = lpkReceived;
        packet.Count = static_cast<int32_t>(std::min<size_t>(cutSize, stream.size() - start));
        std::copy_n(stream.begin() + start, packet.Count, packet.Bytes.begin());
        packets.push_back(packet);
    }
    return packets;
}

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// No control byte may appear between a request frame's STX and ETX.
void CheckRequestFrame(const TLinkPacket& packet) {
    Require(packet.Count >= 10 && packet.Count <= int(TLinkPacket::kBytesSize));
    Require(packet.Bytes[0] == line::kStx && packet.Bytes[packet.Count - 1] == line::kEtx);
    for (int i = 1; i < packet.Count - 1; ++i)
        Require(packet.Bytes[i] != line::kStx && packet.Bytes[i] != line::kEtx && packet.Bytes[i] != line::kReceipt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const TConfig config = ReadConfig(in);

    TFakeLinkHost host;
    TFakeLinkEnvironment env(host);
    TSimpleProtocolObject protocol(host, env);
    host.timeouts = config.timeouts;
    host.selected.ErrorDialog = config.errorDialog;
    host.ticketSucceeds = !config.ticketsFail;
    Require(protocol.SetMaxPacketData(config.maxPacketData));

    // Raw packets arrive from the first send on; framed answers come from a
    // cooperative peer that receipts every packet and answers the last one.
    std::vector<TLinkPacket> raw = config.framed ? std::vector<TLinkPacket>{} : RawPackets(in);
    bool scheduled = false;
    host.onTransmit = [&](const TLinkPacket& request) {
        host.transmitSucceeds = host.sends != config.failingSend;
        if (config.framed && config.timeouts.ReceiptSends > 0)
            env.Arrive(1, {0x06});
        if (scheduled || (config.framed && !request.Last))
            return;
        scheduled = true;
        const auto packets =
            config.framed ? CutIntoPackets(FramedStream(in, ReverseAddressDigits(request.Route), request.RequestNo),
                                           config.cutSize)
                          : raw;
        uint32_t at = 2;
        for (const TLinkPacket& packet : packets)
            env.Schedule(at++, [&host, packet] { host.DeliverPacket(packet); });
        env.Schedule(at + 1, [&env] { env.terminating = true; });  // may cut an answer short
    };

    TStancDescription station;
    station.Address = 0x1AAA;
    station.NetId = 5;
    station.Typ = config.typ;
    TSimpleOrbelineQuery query;
    query.AnswerExpected = config.answerExpected;
    query.Data.resize(config.requestLength);
    for (size_t i = 0; i < query.Data.size(); ++i)
        query.Data[i] = static_cast<uint8_t>(i * 73);
    TDataReceiv answer;
    protocol.Exchange(station, query, answer);

    Require(!host.busy && !host.HasReceiver() && protocol.State() == psIdle);
    Require(!answer.Data.empty());
    Require(answer.Result >= -1);
    Require(answer.Result <= 0 || size_t(answer.Result) == answer.Data.size() - 1);
    Require(answer.Data.size() - 1 <= size_t(TSimpleProtocolObject::kMaxAnswerBytes));
    for (int percent : host.progress)
        Require(percent >= 0 && percent <= 100);
    for (const TLinkPacket& packet : host.sent)
        CheckRequestFrame(packet);
    return 0;
}
