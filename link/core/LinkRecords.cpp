/*
 * Converts link packets to and from their fixed 272-byte little-endian wire form, and builds the
 * text for a nonzero controller error code.
 */
#include "LinkRecords.h"

#include <cstring>

namespace {

void PutLe16(uint8_t* out, uint16_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

}  // namespace

TLinkPacket::Wire TLinkPacket::Serialize() const {
    // Zero-filled, so the unused bytes 1 and 7 go out as zero. The layout is Kind at 0, Route at
    // 2..3, the three numbers at 4..6, Reserve at 8, Count at 12 and data from 16.
    Wire wire{};
    wire[0] = Kind;
    PutLe16(&wire[2], Route);
    wire[4] = RequestNo;
    wire[5] = PacketNo;
    wire[6] = Last;
    PutLe32(&wire[8], Reserve);
    PutLe32(&wire[12], static_cast<uint32_t>(Count));
    // All 256 data bytes are copied whatever Count says, so every record has the same size.
    std::memcpy(&wire[16], Bytes.data(), kBytesSize);
    return wire;
}

std::optional<TLinkPacket> TLinkPacket::Parse(const uint8_t* wire, size_t size) {
    if (size < kWireSize)
        return std::nullopt;
    TLinkPacket packet;
    packet.Kind = wire[0];
    packet.Route = static_cast<uint16_t>(wire[2] | wire[3] << 8);
    packet.RequestNo = wire[4];
    packet.PacketNo = wire[5];
    packet.Last = wire[6];
    packet.Reserve = GetLe32(&wire[8]);
    packet.Count = static_cast<int32_t>(GetLe32(&wire[12]));
    // Checked before the copy. A word of 257, or one with the top bit set (which reads as
    // negative), is refused rather than claiming more than 256 bytes.
    if (packet.Count < 0 || packet.Count > static_cast<int32_t>(kBytesSize))
        return std::nullopt;
    std::memcpy(packet.Bytes.data(), &wire[16], kBytesSize);
    return packet;
}

QString ControllerErrorText(uint16_t code) {
    if (code == 0)
        return {};
    // For example, code 0x2b gives "002B": padded to four hex digits, then upper-cased.
    return QStringLiteral("Контроллер вернул неизвестный код ошибки: ") +
           QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}
