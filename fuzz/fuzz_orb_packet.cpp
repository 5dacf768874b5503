// Every packet routine of liborbtools on arbitrary records (any Len, any
// bytes) and arguments: a refused call leaves the record as it was, a
// record never gets a Len outside 0..256, texts and byte strings keep to
// their buffers, and a valid record survives packing and unpacking.
#include "OrbFuzzSupport.h"

#include <memory>

namespace {

std::unique_ptr<TPacketRec> RecordFrom(TFuzzInput& in) {
    auto packet = std::make_unique<TPacketRec>();
    packet->Len = in.Byte() < 200 ? in.Byte() : in.Int();  // mostly within the record, sometimes anything
    for (uint8_t& b : packet->Data)
        b = in.Byte();
    return packet;
}

bool Same(const TPacketRec& a, const TPacketRec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool LenInRecord(const TPacketRec& packet) { return packet.Len >= 0 && packet.Len <= 256; }

// Runs a routine that may refuse: refused, the record is unchanged; done,
// its Len is inside the record.
template <typename F>
void Changes(TPacketRec& packet, F routine) {
    const TPacketRec before = packet;
    if (routine(&packet))
        Require(LenInRecord(packet));
    else
        Require(Same(packet, before));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    std::unique_ptr<TPacketRec> packet = RecordFrom(in);

    const TPacketRec original = *packet;
    if (packet->Len >= 0 && packet->Len <= 223) {
        Require(PackPacket(packet.get()));
        for (int32_t i = 0; i < packet->Len; ++i)
            Require(packet->Data[i] >= 0x80);
        Require(UnPackPacket(packet.get()));
        Require(packet->Len == original.Len && std::memcmp(packet->Data, original.Data, original.Len) == 0);
        *packet = original;
    }
    Changes(*packet, PackPacket);
    Changes(*packet, UnPackPacket);
    const uint8_t start = in.Byte();
    const uint8_t count = in.Byte();
    const uint16_t crc = Calc16Crc(packet.get(), start, count);
    const uint16_t sum = CalcSum2Crc(packet.get(), start, count);
    Require(start + count > 255 ? crc == 0 && sum == 0 : (crc & 0x8080) == 0x8080 && (sum & 0x8080) == 0x8080);
    const uint8_t position = in.Byte();
    const uint8_t gap = in.Byte();
    Changes(*packet, [&](TPacketRec* p) { return ShiftBytesToRightInPacket(p, position, gap); });
    const uint16_t command = static_cast<uint16_t>(in.Int());
    const std::string commandText = in.Text(in.Byte() + 10);
    Changes(*packet, [&](TPacketRec* p) { return SetCommandInPacket(p, command, commandText.c_str()); });
    (void)GetAbonentFromTxPacket(packet.get());
    (void)GetAbonentFromRxPacket(packet.get());

    TCanaryBuffer text(in.Small());
    CheckTextResult(PacketToString(packet.get(), text.Data(), text.Size()), text);

    std::vector<uint8_t> copy(Room(in.Small()));
    const int32_t copySize = static_cast<int32_t>(copy.size());
    Require(PacketToOleString(packet.get(), copy.data(), copySize) == 260);
    auto target = std::make_unique<TPacketRec>();
    const int32_t targetSize = in.Small();
    if (OleStringToPacket(copy.data(), copySize, target.get(), targetSize <= 260 ? targetSize : 260))
        Require(copySize <= targetSize);

    // The byte queue in a buffer of exactly its capacity.
    const int32_t capacity = in.Byte();
    std::vector<uint8_t> queue(static_cast<size_t>(capacity));
    int32_t length = 0;
    for (int round = 0; round < 4; ++round) {
        const int32_t add = in.Small();
        std::vector<uint8_t> bytes(Room(add));
        const int32_t before = length;
        const bool added = DataToLIFOString(bytes.data(), add, queue.data(), &length, capacity);
        Require(added ? length == before + add && length <= capacity : length == before);
        const int32_t take = in.Small();
        std::vector<uint8_t> out(take <= length ? Room(take) : 0);
        const int32_t queued = length;
        const bool taken = DataFromLIFOString(out.data(), take, queue.data(), &length);
        Require(taken ? length == queued - take : length == queued);
    }

    const std::string hex = in.Rest();
    Changes(*packet, [&](TPacketRec* p) { return StringToPacket(hex.c_str(), p); });
    return 0;
}
