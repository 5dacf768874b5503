// The CRC-16 of the frames computed by its definition, a bit at a time: the
// reference the table-driven codec is tested and measured against.
#pragma once

#include <cstdint>

inline uint16_t BitwiseCrc16(const uint8_t* buf, int count) {
    uint16_t crc = 0;
    for (int i = 0; i < count; ++i) {
        crc ^= static_cast<uint16_t>(buf[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}
