// The bytes that shape the line itself, outside any frame's content: the
// frame ends, the receipt, and the device-online marker with the program's
// answer to it. The protocol, the transports, the dial-out device's frames
// and the simulator all read them from here; the numbers inside a frame are
// in FrameFields.h.
#pragma once

#include <array>
#include <cstdint>

namespace line {

inline constexpr uint8_t kStx = 0x02;      // starts a frame
inline constexpr uint8_t kEtx = 0x03;      // ends a frame
inline constexpr uint8_t kReceipt = 0x06;  // the receiver got a whole frame

// A controller that has just started sends the marker, a frame of the tag and
// the marker code; the program receipts it and answers with a frame of the
// tag and the answer code.
inline constexpr uint8_t kOnlineTag = 0xEE;
inline constexpr uint8_t kOnlineMarkerCode = 0x38;
inline constexpr uint8_t kOnlineAnswerCode = 0x39;
inline constexpr std::array<uint8_t, 4> kOnlineMarker = {kStx, kOnlineTag, kOnlineMarkerCode, kEtx};
inline constexpr std::array<uint8_t, 2> kOnlineAnswerContent = {kOnlineTag, kOnlineAnswerCode};
inline constexpr std::array<uint8_t, 5> kOnlineAnswer = {kReceipt, kStx, kOnlineTag, kOnlineAnswerCode, kEtx};

}  // namespace line
