/*
 * Applies the frame codec to a TPacketRec after checking Len, start and count, so each call stays
 * within Data's 256 bytes. The record also converts to and from hexadecimal text, takes a command
 * frame, and gives the route word at Data[1] and Data[2]. A refusal returns false, 0 or nothing
 * and writes nothing to the record.
 */
#include "core/PacketRecord.h"

#include "FrameCodec.h"

#include <cstring>

namespace orb {

namespace {

bool LenWithinRecord(const TPacketRec& packet) { return packet.Len >= 0 && packet.Len <= kRecordDataSize; }

// The sum is counted in int, so e.g. start 250 with count 6 reaches 256 and is refused, and the
// check gives 0.
bool RangeWithinFrame(uint8_t start, uint8_t count) { return int(start) + int(count) <= kLastFrameByte; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

uint16_t RouteWordAt(const TPacketRec& packet) { return static_cast<uint16_t>(packet.Data[1] << 8 | packet.Data[2]); }

}  // namespace

bool PackRecord(TPacketRec& packet) {
    if (packet.Len < 0 || packet.Len > kMaxPackLength)
        return false;
    int count = packet.Len;
    PackSevenBit(packet.Data, count);
    packet.Len = count;
    return true;
}

bool UnpackRecord(TPacketRec& packet) {
    if (!LenWithinRecord(packet))
        return false;
    int count = packet.Len;
    UnpackSevenBit(packet.Data, count);
    packet.Len = count;
    return true;
}

uint16_t RangeCrc(const TPacketRec& packet, uint8_t start, uint8_t count) {
    return RangeWithinFrame(start, count) ? FrameCrc(packet.Data + start, count) : 0;
}

uint16_t RangeSum(const TPacketRec& packet, uint8_t start, uint8_t count) {
    return RangeWithinFrame(start, count) ? FrameSum(packet.Data + start, count) : 0;
}

bool ShiftRight(TPacketRec& packet, uint8_t position, uint8_t count) {
    if (!LenWithinRecord(packet) || (count > 0 && packet.Len + count > kLastFrameByte))
        return false;
    // The bytes after the position move up as far as byte 255; byte 256 is
    // never touched, and the gap keeps its old bytes.
    const int moved = kLastFrameByte - position - count;
    if (moved > 0)
        std::memmove(packet.Data + position + count, packet.Data + position, static_cast<size_t>(moved));
    packet.Len += count;
    return true;
}

bool SetCommand(TPacketRec& packet, uint16_t command, std::string_view text) {
    if (text.size() > kMaxCommandText)
        return false;
    // The record is cleared first, so every byte past the end marker is 0. E.g. command 0x1A2B
    // with "AB" gives 02 1A 2B 41 42 03 and Len 6; 252 text bytes put the marker at Data[255] and
    // make Len 256.
    packet = TPacketRec{};
    packet.Data[0] = 0x02;
    packet.Data[1] = static_cast<uint8_t>(command >> 8);
    packet.Data[2] = static_cast<uint8_t>(command);
    if (!text.empty())
        std::memcpy(packet.Data + 3, text.data(), text.size());
    packet.Data[3 + text.size()] = 0x03;
    packet.Len = static_cast<int32_t>(text.size()) + 4;
    return true;
}

std::optional<std::string> HexText(const TPacketRec& packet) {
    if (!LenWithinRecord(packet))
        return std::nullopt;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<size_t>(packet.Len) * 3);
    for (int32_t i = 0; i < packet.Len; ++i) {
        text.push_back(kDigits[packet.Data[i] >> 4]);
        text.push_back(kDigits[packet.Data[i] & 0xF]);
        text.push_back('_');
    }
    return text;
}

bool FromHexText(std::string_view text, TPacketRec& packet) {
    uint8_t data[kRecordDataSize];
    int digits = 0;
    // Characters that are not hex digits, such as the underscores HexText writes, are skipped, so
    // HexText's output reads back as the same bytes.
    for (const char c : text) {
        const int value = HexDigitValue(c);
        if (value < 0)
            continue;
        if (digits == 2 * kRecordDataSize)
            return false;
        // An odd last digit stays a byte of its own: the first digit of a
        // pair is shifted up only when its partner arrives.
        uint8_t& byte = data[digits / 2];
        byte = digits % 2 == 0 ? static_cast<uint8_t>(value) : static_cast<uint8_t>(byte << 4 | value);
        ++digits;
    }
    // E.g. "1A_3" gives 0x1A, 0x03 and Len 2, and an empty text gives Len 0. More than 512 digits
    // are refused before the record is touched.
    packet.Len = (digits + 1) / 2;
    std::memcpy(packet.Data, data, static_cast<size_t>(packet.Len));
    return true;
}

uint16_t TxAbonent(const TPacketRec& packet) { return packet.Len > 4 ? ReverseAddressDigits(RouteWordAt(packet)) : 0; }

uint16_t RxAbonent(const TPacketRec& packet) { return packet.Len > 4 ? RouteWordAt(packet) : 0; }

}  // namespace orb
