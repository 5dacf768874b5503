/*
 * Provides the byte-order swaps, the display form of date-times and a UTF-8 codec that works on
 * each UTF-16 code unit on its own. The encoder never fails. The decoder is all-or-nothing: one
 * malformed form anywhere makes the whole result empty, and nothing is replaced. Because the
 * decoder accepts any three-byte form from 0x800 up, the three-byte forms the encoder makes for
 * surrogate units decode back to the same units.
 */
#include "messages/WireEncoding.h"

// Exchanges the two bytes, for example 0x1234 becomes 0x3412.
uint16_t SwapWord(uint16_t value) { return static_cast<uint16_t>(value << 8 | value >> 8); }

// Swaps each half and exchanges the halves, so 0x11223344 becomes 0x44332211; SwapInt64 builds the
// same way on SwapDWord.
uint32_t SwapDWord(uint32_t value) {
    return uint32_t(SwapWord(static_cast<uint16_t>(value))) << 16 | SwapWord(static_cast<uint16_t>(value >> 16));
}

uint64_t SwapInt64(uint64_t value) {
    return uint64_t(SwapDWord(static_cast<uint32_t>(value))) << 32 | SwapDWord(static_cast<uint32_t>(value >> 32));
}

QString DateTimeToText(TDateTime value) {
    return DateTimeToQDateTime(value).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

std::vector<uint8_t> Utf8Encode(const QString& text) {
    std::vector<uint8_t> bytes;
    // One byte per unit is the least the result can need; non-ASCII units take more and the vector
    // grows.
    bytes.reserve(static_cast<size_t>(text.size()));
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit < 0x80) {
            bytes.push_back(static_cast<uint8_t>(unit));
        } else if (unit < 0x800) {
            // For example, U+0416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
            bytes.push_back(static_cast<uint8_t>(0xC0 | unit >> 6));
            bytes.push_back(static_cast<uint8_t>(0x80 | (unit & 0x3F)));
        } else {
            bytes.push_back(static_cast<uint8_t>(0xE0 | unit >> 12));
            bytes.push_back(static_cast<uint8_t>(0x80 | (unit >> 6 & 0x3F)));
            bytes.push_back(static_cast<uint8_t>(0x80 | (unit & 0x3F)));
        }
    }
    return bytes;
}

namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Length of the form a lead byte opens; 0 for a byte no form starts with.
// 0xC0 and 0xC1 could only open overlong two-byte forms.
int FormLength(uint8_t lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    return 0;
}

}  // namespace

QString Utf8Decode(const uint8_t* data, size_t size) {
    QString text;
    text.reserve(static_cast<qsizetype>(size));
    size_t i = 0;
    while (i < size) {
        const uint8_t lead = data[i];
        const int length = FormLength(lead);
        // The length check comes before any continuation byte is read, so a form cut off at the
        // end never reads past size. Returning here drops everything decoded so far.
        if (length == 0 || size - i < static_cast<size_t>(length))
            return {};
        char16_t unit = 0;
        if (length == 1) {
            unit = lead;
        } else if (length == 2) {
            if (!IsContinuation(data[i + 1]))
                return {};
            unit = static_cast<char16_t>((lead & 0x1F) << 6 | (data[i + 1] & 0x3F));
        } else {
            if (!IsContinuation(data[i + 1]) || !IsContinuation(data[i + 2]))
                return {};
            unit = static_cast<char16_t>((lead & 0x0F) << 12 | (data[i + 1] & 0x3F) << 6 | (data[i + 2] & 0x3F));
            // A three-byte form below 0x800 is overlong. Overlong two-byte forms never get here,
            // because FormLength gives 0 for 0xC0 and 0xC1, and four-byte leads from 0xF0 up also
            // give 0.
            if (unit < 0x800)
                return {};
        }
        text.append(QChar(unit));
        i += static_cast<size_t>(length);
    }
    return text;
}
