// Recognises the device-online marker 02 EE 38 03 in the received byte
// stream. The window of the last four bytes lives on across receive events,
// so a marker split between two blocks is still found.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>

class TOnlineMarkerWindow {
public:
    static constexpr std::array<uint8_t, 4> kMarker = {0x02, 0xEE, 0x38, 0x03};
    // What the program answers to the marker.
    static QByteArray Answer() { return QByteArray("\x06\x02\xEE\x39\x03", 5); }

    // Shifts the byte in; true when the last four bytes are the marker.
    bool Push(uint8_t byte) {
        std::shift_left(window_.begin(), window_.end(), 1);
        window_.back() = byte;
        return window_ == kMarker;
    }

private:
    std::array<uint8_t, 4> window_{};
};
