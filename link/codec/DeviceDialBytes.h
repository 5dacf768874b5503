// The dial-out device's codes. Its frames are 02, the route word high byte
// first, the code, the parameters, 03; the device receipts each command with
// 06 and answers with a five-byte frame of the reversed route and one of the
// reply codes. The dial procedure and the simulator's device both read them
// from here.
#pragma once

#include <cstdint>

// Commands.
inline constexpr uint8_t kDeviceDial = 0x71;    // q: dial; also the reply "dialling started"
inline constexpr uint8_t kDeviceHangUp = 0x80;  // hang up

// Replies besides "dialling started".
inline constexpr uint8_t kDeviceConnected = 0x75;    // u
inline constexpr uint8_t kDeviceLineFailure = 0x61;  // a
inline constexpr uint8_t kDeviceBroken = 0x77;       // w: connection broken, also the end of a hang-up
inline constexpr uint8_t kDeviceBusy = 0x78;         // x
