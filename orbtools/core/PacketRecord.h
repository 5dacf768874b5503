// The link's frame codec on the family's packet record: seven-bit packing in
// place, the two checks over a range, a gap, a command frame, the record as
// hexadecimal text and the subscriber of a frame. Every routine keeps to the
// record's 256 data bytes: one that cannot refuses and leaves the record as
// it was.
#pragma once

#include "OrbTools.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orb {

// The longest block that packs into the 255 bytes a frame has room for.
inline constexpr int32_t kMaxPackLength = 223;
inline constexpr int32_t kRecordDataSize = 256;
// The last byte a check range or a shifted block may reach (position 255).
inline constexpr int kLastFrameByte = 255;
inline constexpr size_t kMaxCommandText = 252;

bool PackRecord(TPacketRec& packet);
bool UnpackRecord(TPacketRec& packet);
// 0, which no check value is, when start + count passes byte 255.
uint16_t RangeCrc(const TPacketRec& packet, uint8_t start, uint8_t count);
uint16_t RangeSum(const TPacketRec& packet, uint8_t start, uint8_t count);
bool ShiftRight(TPacketRec& packet, uint8_t position, uint8_t count);
bool SetCommand(TPacketRec& packet, uint16_t command, std::string_view text);
// "02_1A_"; nothing for a Len outside 0..256.
std::optional<std::string> HexText(const TPacketRec& packet);
bool FromHexText(std::string_view text, TPacketRec& packet);
// The route word at Data[1], Data[2] of a frame longer than 4 bytes: as
// sent (mirrored into the subscriber) or as received; 0 otherwise.
uint16_t TxAbonent(const TPacketRec& packet);
uint16_t RxAbonent(const TPacketRec& packet);

}  // namespace orb
