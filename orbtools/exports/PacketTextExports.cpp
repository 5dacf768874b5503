// Exports of number texts, packet texts, routes, subscriber addresses,
// integer-address texts and byte strings.
#include "FrameCodec.h"
#include "OrbTools.h"
#include "core/LibraryState.h"
#include "core/NumberTexts.h"
#include "core/PacketRecord.h"
#include "core/RouteWords.h"
#include "core/Utf8Text.h"
#include "exports/CConventions.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

using namespace orb;

namespace {

// The IPv4 address number index of host, or nothing.
std::optional<std::string> ResolveIPv4(std::string_view host, uint8_t index) {
    // An empty name is refused before the resolver is asked.
    if (host.empty())
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
    addrinfo* found = nullptr;
    // The host is copied into a std::string because the view may lack a terminating NUL.
    if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0)
        return std::nullopt;
    // The unique_ptr frees the whole answer list on every return below.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> answer(found, &freeaddrinfo);
    const addrinfo* entry = answer.get();
    // Walks index entries along the list: index 0 is the first address, and an index past the end
    // gives nothing.
    for (int i = 0; entry && i < index; ++i)
        entry = entry->ai_next;
    if (!entry)
        return std::nullopt;
    char text[INET_ADDRSTRLEN];
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
        return std::nullopt;
    return std::string(text);
}

}  // namespace

extern "C" {

ORB_API int32_t StringToInteger(const char* s, int32_t def) noexcept {
    const auto text = TextIn(s);
    // A text that is not UTF-8 or does not parse after trimming blanks returns def.
    const auto value = text ? ParseInteger(TrimBlanks(*text)) : std::nullopt;
    return value.value_or(def);
}

ORB_API int32_t IntToStrWithText(int32_t n, const char* one, const char* few, const char* many, char* text,
                                 int32_t size) noexcept {
    return Guarded(-1, [&] {
        const auto oneText = TextIn(one);
        const auto fewText = TextIn(few);
        const auto manyText = TextIn(many);
        if (!oneText || !fewText || !manyText)
            return TextRefused(text, size);
        return TextOut(CountWithNoun(n, *oneText, *fewText, *manyText), text, size);
    });
}

// -1 marks a value DecimalToBcd cannot encode.
ORB_API int32_t IntToBCD(int32_t n) noexcept { return DecimalToBcd(n).value_or(-1); }

ORB_API int32_t PacketToString(const TPacketRec* packet, char* text, int32_t size) noexcept {
    return Guarded(-1, [&] {
        // A NULL packet, or one with no hex text, is refused.
        const auto hex = packet ? HexText(*packet) : std::nullopt;
        return hex ? TextOut(*hex, text, size) : TextRefused(text, size);
    });
}

ORB_API bool StringToPacket(const char* s, TPacketRec* packet) noexcept {
    const auto text = TextIn(s);
    return text && packet && FromHexText(*text, *packet);
}

ORB_API int32_t IP_AddressByHost(uint8_t index, const char* host, char* text, int32_t size) noexcept {
    return Guarded(-1, [&] {
        const auto name = TextIn(host);
        const auto address = name ? ResolveIPv4(*name, index) : std::nullopt;
        return address ? TextOut(*address, text, size) : TextRefused(text, size);
    });
}

ORB_API int32_t IP_Ord(const uint8_t* buf, int32_t offset, int32_t count, char* text, int32_t size) noexcept {
    return Guarded(-1, [&] {
        if (count <= 0)
            return TextOut({}, text, size);
        if (!buf || offset < 0)
            return TextRefused(text, size);
        const uint8_t* bytes = buf + offset;
        std::string dotted;
        for (int32_t i = 0; i < count; ++i) {
            if (i > 0)
                dotted += '.';
            dotted += std::to_string(bytes[i]);
        }
        return TextOut(dotted, text, size);
    });
}

ORB_API uint16_t GetAbonentFromTxPacket(const TPacketRec* packet) noexcept { return packet ? TxAbonent(*packet) : 0; }

ORB_API uint16_t GetAbonentFromRxPacket(const TPacketRec* packet) noexcept { return packet ? RxAbonent(*packet) : 0; }

ORB_API uint8_t HalfByteMirr(uint8_t b) noexcept { return SwapNibbles(b); }

ORB_API uint16_t PadRoute(uint16_t route, bool digitsHigh) noexcept { return orb::PadRoute(route, digitsHigh); }

ORB_API uint16_t MirrRoute(uint16_t route) noexcept { return ReverseAddressDigits(route); }

ORB_API uint16_t AddToRoute(uint16_t route, uint16_t digit, bool below) noexcept {
    return orb::AddToRoute(route, digit, below);
}

// 0 stands for a NULL route pointer.
ORB_API uint16_t Extract1stDigitInRoute(uint32_t* route) noexcept { return route ? ExtractFirstDigit(*route) : 0; }

ORB_API bool OleStringToPacket(const uint8_t* bytes, int32_t count, void* dest, int32_t destSize) noexcept {
    // All checks come before copying: count must fit destSize, and NULL pointers are allowed only
    // when nothing is copied.
    if (count < 0 || destSize < 0 || count > destSize || (count > 0 && (!bytes || !dest)))
        return false;
    if (count > 0)
        std::memmove(dest, bytes, static_cast<size_t>(count));
    return true;
}

ORB_API int32_t PacketToOleString(const TPacketRec* packet, uint8_t* bytes, int32_t size) noexcept {
    if (!packet)
        return -1;
    // The whole record, as laid out in memory, goes out as bytes, with BytesOut's size rules.
    return BytesOut(std::string_view(reinterpret_cast<const char*>(packet), sizeof *packet), bytes, size);
}

ORB_API int32_t StringToIntegerAddress(const char* s) noexcept {
    return Guarded(0, [&] {
        auto text = CharactersIn(s);
        // 0 is the failure result, for a text that is not UTF-8 and on a throw.
        return text ? State().IntegerAddresses.Add(std::move(*text)) : 0;
    });
}

ORB_API bool ExtractStringFromIntegerAddress(int32_t id, int32_t from, int32_t count, char* text, int32_t size,
                                             int32_t* needed) noexcept {
    using TAfter = TIntegerAddressTable::TAfterChange;
    return Guarded(false, [&] {
        bool allTaken = false;
        // from is 1-based; from below 1 or a negative count is treated like an unknown id.
        const bool known = from >= 1 && count >= 0 && State().IntegerAddresses.Change(id, [&](std::u32string& record) {
            const size_t start = static_cast<size_t>(from) - 1;
            // A start past the end takes nothing, and substr shortens the take when fewer than
            // count characters remain. Example: record "abcdef", from 5, count 4 takes "ef".
            const std::u32string taken = start < record.size() ? record.substr(start, static_cast<size_t>(count)) : U"";
            // A result that does not fit changes nothing: the caller may ask again with room.
            if (TextOut(EncodeUtf8(taken), text, size, needed)) {
                // Characters are removed only after the text was written, so a failed write leaves
                // the record for a retry.
                record.erase(std::min(start, record.size()), taken.size());
                // True only when the full count was there; in the example above, 2 of 4 gives
                // false, though "ef" was written and removed.
                allTaken = taken.size() == static_cast<size_t>(count);
            }
            return TAfter::Keep;
        });
        // An unknown id is refused with *needed set to -1.
        return known ? allTaken : TextRefused(text, size, needed);
    });
}

ORB_API bool InsertStringToIntegerAddress(const char* s, int32_t id, int32_t position) noexcept {
    using TAfter = TIntegerAddressTable::TAfterChange;
    return Guarded(false, [&] {
        const auto insert = CharactersIn(s);
        return insert && State().IntegerAddresses.Change(id, [&](std::u32string& record) {
            // Positions are 1-based and clamped: below 1 inserts at the front, past the end
            // appends.
            const size_t at = position < 1 ? 0 : std::min(static_cast<size_t>(position) - 1, record.size());
            record.insert(at, *insert);
            return TAfter::Keep;
        });
    });
}

ORB_API bool IntegerAddressToString(int32_t id, char* text, int32_t size, int32_t* needed) noexcept {
    using TAfter = TIntegerAddressTable::TAfterChange;
    return Guarded(false, [&] {
        bool written = false;
        // Freed once its text is handed over; a buffer too small keeps it for another call.
        const bool known = State().IntegerAddresses.Change(id, [&](std::u32string& record) {
            written = TextOut(EncodeUtf8(record), text, size, needed);
            return written ? TAfter::Free : TAfter::Keep;
        });
        return known ? written : TextRefused(text, size, needed);
    });
}

ORB_API bool DataToLIFOString(const uint8_t* data, int32_t count, uint8_t* s, int32_t* length,
                              int32_t capacity) noexcept {
    // s holds *length used bytes out of capacity; count > capacity - *length is the overflow-free
    // form of *length + count > capacity.
    if (!length || !s || count < 0 || *length < 0 || capacity < *length || count > capacity - *length ||
        (count > 0 && !data))
        return false;
    if (count > 0)
        std::memmove(s + *length, data, static_cast<size_t>(count));
    *length += count;
    return true;
}

ORB_API bool DataFromLIFOString(uint8_t* data, int32_t count, uint8_t* s, int32_t* length) noexcept {
    if (!length || !s || count < 0 || *length < 0 || count > *length || (count > 0 && !data))
        return false;
    if (count > 0) {
        // The first count bytes are handed out and the rest moved to the front, so the next call
        // reads what follows them.
        std::memmove(data, s, static_cast<size_t>(count));
        std::memmove(s, s + count, static_cast<size_t>(*length - count));
    }
    *length -= count;
    return true;
}

}  // extern "C"
