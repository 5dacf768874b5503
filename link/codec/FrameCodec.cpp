#include "FrameCodec.h"

#include <vector>

namespace {

constexpr int kGroup = 7;

// Marker bit of the k-th byte of a group (k from 0): 0x40 down to 0x01.
constexpr uint8_t MarkerBit(int k) { return static_cast<uint8_t>(0x40 >> k); }

}  // namespace

void PackSevenBit(uint8_t* buf, int& count) {
    if (count <= 0)
        return;
    std::vector<uint8_t> out;
    out.reserve(PackedLength(count));
    for (int start = 0; start < count; start += kGroup) {
        uint8_t marker = 0x80;
        for (int k = 0; k < kGroup && start + k < count; ++k) {
            const uint8_t b = buf[start + k];
            out.push_back(b | 0x80);
            if (b & 0x80)
                marker |= MarkerBit(k);
        }
        out.push_back(marker);
    }
    std::copy(out.begin(), out.end(), buf);
    count = static_cast<int>(out.size());
}

void UnpackSevenBit(uint8_t* buf, int& count) {
    const int n = count;
    if (n < 2)
        return;
    // Positions are 1-based as on the wire description: i runs over 1..n.
    auto at = [buf](int pos) { return buf[pos - 1]; };
    int written = 0;
    int i = 1;
    while (i < n) {
        const uint8_t marker = (i + kGroup < n) ? at(i + kGroup) : at(n);
        for (int k = 0; k < kGroup && i < n; ++k, ++i) {
            uint8_t b = at(i);
            if (!(marker & MarkerBit(k)))
                b ^= 0x80;
            buf[written++] = b;  // written < i always, so this never overtakes the reader
        }
        ++i;  // the marker
    }
    count = written;
}

uint16_t Crc16(const uint8_t* buf, int count) {
    uint16_t crc = 0;
    for (int i = 0; i < count; ++i) {
        crc ^= static_cast<uint16_t>(buf[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

uint16_t FrameCrc(const uint8_t* buf, int count) { return Crc16(buf, count) | 0x8080; }

uint16_t FrameSum(const uint8_t* buf, int count) {
    uint16_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum = static_cast<uint16_t>(sum + buf[i]);
    return sum | 0x8080;
}

uint16_t ReverseAddressDigits(uint16_t route) {
    uint16_t reversed = 0;
    for (int digit = 0; digit < 4; ++digit)
        reversed = static_cast<uint16_t>(reversed << 4 | ((route >> (4 * digit)) & 0xF));
    return reversed;
}

QString BytesToHexText(const uint8_t* buf, int count, QChar separator) {
    QString text;
    text.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && separator != QChar(0))
            text += separator;
        text += QStringLiteral("%1").arg(buf[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

void TextToFixedBuffer(const QString& text, uint8_t* buf, int size, uint8_t fill, bool reversed) {
    std::fill(buf, buf + size, fill);
    const int len = static_cast<int>(text.size());
    const int shown = std::min(len, size);
    for (int j = 0; j < shown; ++j) {
        // j counts from the last byte backwards.
        const QChar c = reversed ? text[j] : text[len - 1 - j];
        buf[size - 1 - j] = static_cast<uint8_t>(c.unicode());
    }
}
