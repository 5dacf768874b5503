// Recognises the device-online marker 02 EE 38 03 in the received byte
// stream. The window of the last four bytes lives on across receive events,
// so a marker split between two blocks is still found.
#pragma once

#include "LineBytes.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>

class TOnlineMarkerWindow {
public:
    // What the program answers to the marker.
    static QByteArray Answer() {
        return QByteArray(reinterpret_cast<const char*>(line::kOnlineAnswer.data()), line::kOnlineAnswer.size());
    }

    // Shifts the byte in; true when the last four bytes are the marker.
    bool Push(uint8_t byte) {
        std::shift_left(window_.begin(), window_.end(), 1);
        window_.back() = byte;
        return window_ == line::kOnlineMarker;
    }

private:
    std::array<uint8_t, line::kOnlineMarker.size()> window_{};
};
