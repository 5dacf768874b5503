/*
 * A strict UTF-8 decoder turns bytes into code points, and an encoder turns code points back into
 * bytes. Validation and decoding share CodePointAt, so they accept exactly the same sequences.
 */
#include "core/Utf8Text.h"

#include <cstdint>

namespace orb {

namespace {

// Length of the sequence a lead byte opens and the bits it carries; 0 for a
// byte no sequence starts with (continuation bytes, 0xC0, 0xC1, 0xF5..0xFF).
struct TLead {
    int length;
    char32_t bits;
};

// 0xC0 and 0xC1 can only open overlong two-byte forms, and leads 0xF5 and above would give values
// beyond U+10FFFF.
TLead LeadOf(uint8_t b) {
    if (b < 0x80)
        return {1, b};
    if (b >= 0xC2 && b <= 0xDF)
        return {2, char32_t(b & 0x1F)};
    if (b >= 0xE0 && b <= 0xEF)
        return {3, char32_t(b & 0x0F)};
    if (b >= 0xF0 && b <= 0xF4)
        return {4, char32_t(b & 0x07)};
    return {0, 0};
}

// The code point at bytes[i] and its length; length 0 when malformed.
TLead CodePointAt(std::string_view bytes, size_t i) {
    TLead lead = LeadOf(static_cast<uint8_t>(bytes[i]));
    // The remaining length is checked before any continuation byte is read, so a sequence cut off
    // at the end is malformed rather than read past the view.
    if (lead.length == 0 || bytes.size() - i < static_cast<size_t>(lead.length))
        return {0, 0};
    char32_t c = lead.bits;
    for (int k = 1; k < lead.length; ++k) {
        const uint8_t b = static_cast<uint8_t>(bytes[i + k]);
        if ((b & 0xC0) != 0x80)
            return {0, 0};
        c = c << 6 | (b & 0x3F);
    }
    // This is indexed by sequence length to give the smallest value that length may carry. E0 80
    // 80 decodes to 0, which is below 0x800, so it is rejected as overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[lead.length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {lead.length, c};
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const TLead c = CodePointAt(bytes, i);
        if (c.length == 0)
            return false;
        i += static_cast<size_t>(c.length);
    }
    return true;
}

std::u32string DecodeUtf8(std::string_view bytes) {
    std::u32string text;
    // Each code point takes at least one byte, so the byte count is an upper bound on the number
    // of characters.
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const TLead c = CodePointAt(bytes, i);
        // At the first malformed sequence decoding stops, and only the code points before it are
        // returned.
        if (c.length == 0)
            break;
        text.push_back(c.bits);
        i += static_cast<size_t>(c.length);
    }
    return text;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const char32_t c : text) {
        // The number of bytes is chosen by the value's band. U+00E9 falls in the two-byte band:
        // 0xE9 >> 6 = 3 gives C3, and 0xE9 & 0x3F gives A9.
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | c >> 6));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | c >> 12));
            bytes.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | c >> 18));
            bytes.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return bytes;
}

}  // namespace orb
