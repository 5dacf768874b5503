// The numbers a frame's own fields carry, as both ends of the link write and
// read them: packet numbers and the packet code, request numbers, the NetId
// byte, the station type whose requests carry the additive sum, the longest
// frame, and the one-byte answers of the controller's link layer. The bytes
// around and between frames are in LineBytes.h. The protocol and the
// simulator both read these from here, so the program and the controller it
// is tested against cannot drift apart.
#pragma once

#include <array>
#include <cstdint>

namespace framing {

// A receiver takes at most this many bytes between STX and ETX.
inline constexpr int kMaxFrameContent = 255;

// The packets of one message are numbered 1..121; the one after 121 is 1 again.
inline constexpr int kLastPacketNo = 121;

constexpr int NextPacketNo(int packetNo) { return packetNo >= kLastPacketNo ? 1 : packetNo + 1; }

// The packet code is the packet number plus an offset that tells whether
// more packets of the message follow or this is the last.
inline constexpr int kMoreFollowOffset = 6;
inline constexpr int kLastOffset = 0x80;

constexpr uint8_t PacketCode(int packetNo, bool last) {
    return static_cast<uint8_t>(packetNo + (last ? kLastOffset : kMoreFollowOffset));
}

// The packet number a code carries, or 0 when the code is none.
constexpr int PacketNoOfCode(uint8_t code) {
    if (code > kLastOffset && code <= kLastOffset + kLastPacketNo)
        return code - kLastOffset;
    if (code > kMoreFollowOffset && code <= kMoreFollowOffset + kLastPacketNo)
        return code - kMoreFollowOffset;
    return 0;
}

// Every exchange carries a new request number in 0x81..0xFF, so an answer to
// an earlier one is told apart; after 0xFF, or from a number outside the
// range, the next is 0x81.
inline constexpr uint8_t kFirstRequestNo = 0x81;
inline constexpr uint8_t kLastRequestNo = 0xFF;

constexpr uint8_t NextRequestNo(uint8_t requestNo) {
    return requestNo == kLastRequestNo || requestNo < kFirstRequestNo ? kFirstRequestNo
                                                                      : static_cast<uint8_t>(requestNo + 1);
}

// A request frame carries the station's NetId with bit 7 set, which leaves
// room for NetIds up to 127.
inline constexpr int kMaxNetId = 127;

constexpr uint8_t NetIdByte(int netId) { return static_cast<uint8_t>(netId + 0x80); }

// Stations of this type check request frames with the additive sum
// (FrameSum) in place of the CRC; their answers carry the CRC all the same.
inline constexpr uint8_t kSumCheckedStationType = 4;

// The controller's link layer answers a request it cannot take with a
// one-byte message in place of the answer.
inline constexpr uint8_t kNoMemoryError = 0xE1;      // no room for the request
inline constexpr uint8_t kChecksumError = 0xE2;      // the request's check did not match
inline constexpr uint8_t kPacketNumberError = 0xE5;  // a request packet came out of order
inline constexpr uint8_t kBusyError = 0xE8;          // another caller holds the controller
inline constexpr std::array<uint8_t, 4> kLinkErrors = {kNoMemoryError, kChecksumError, kPacketNumberError, kBusyError};

}  // namespace framing
