#include "FrameCodec.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kGroup = 7;

// Marker bit of the k-th byte of a group (k from 0): 0x40 down to 0x01.
constexpr uint8_t MarkerBit(int k) { return static_cast<uint8_t>(0x40 >> k); }

constexpr uint16_t kCrcPolynomial = 0x1021;
constexpr int kCrcSlices = 8;

using TCrcTables = std::array<std::array<uint16_t, 256>, kCrcSlices>;

// Slice k holds the CRC of a byte followed by k zero bytes, so eight bytes
// are folded into the CRC with eight table look-ups instead of 64 shifts.
constexpr TCrcTables MakeCrcTables() {
    TCrcTables tables{};
    for (int b = 0; b < 256; ++b) {
        uint16_t crc = static_cast<uint16_t>(b << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ kCrcPolynomial) : static_cast<uint16_t>(crc << 1);
        tables[0][b] = crc;
    }
    for (int k = 1; k < kCrcSlices; ++k)
        for (int b = 0; b < 256; ++b) {
            const uint16_t previous = tables[k - 1][b];
            tables[k][b] = static_cast<uint16_t>(previous << 8) ^ tables[0][previous >> 8];
        }
    return tables;
}

constexpr TCrcTables kCrcTables = MakeCrcTables();

// Packs group g of length bytes to its place, g bytes further up, and writes
// its marker after it. Without a branch on the data bits: they are as good
// as random.
inline __attribute__((always_inline)) void PackGroup(uint8_t* buf, int g, int length) {
    const int start = g * kGroup;
    uint8_t marker = 0x80;
    for (int k = 0; k < length; ++k)
        marker |= static_cast<uint8_t>((buf[start + k] & 0x80) >> (k + 1));
    buf[start + g + length] = marker;
    for (int k = length - 1; k >= 0; --k)
        buf[start + g + k] = buf[start + k] | 0x80;
}

}  // namespace

void PackSevenBit(uint8_t* buf, int& count) {
    if (count <= 0)
        return;
    // In place, from the last group to the first: group g moves up by g
    // places (one marker for each group before it), so every byte is read
    // before anything is written over it.
    const int full = count / kGroup;
    const int rest = count % kGroup;
    if (rest > 0)
        PackGroup(buf, full, rest);
    for (int g = full - 1; g >= 0; --g)
        PackGroup(buf, g, kGroup);  // a constant length: the compiler unrolls the whole group
    count += full + (rest > 0 ? 1 : 0);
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
    const auto& t = kCrcTables;
    uint16_t crc = 0;
    int i = 0;
    for (; i + kCrcSlices <= count; i += kCrcSlices) {
        const uint8_t* p = buf + i;
        crc = t[7][p[0] ^ (crc >> 8)] ^ t[6][p[1] ^ (crc & 0xFF)] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^
              t[1][p[6]] ^ t[0][p[7]];
    }
    for (; i < count; ++i)
        crc = static_cast<uint16_t>(crc << 8) ^ t[0][(crc >> 8) ^ buf[i]];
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
    // Digit by digit: the packet log converts every block the line carries.
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    QString text;
    text.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && separator != QChar(0))
            text += separator;
        text += QChar(kDigits[buf[i] >> 4]);
        text += QChar(kDigits[buf[i] & 0x0F]);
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
