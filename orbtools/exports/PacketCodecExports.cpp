// Exports of bits, the packet codec, byte conversions and strings.
#include "OrbTools.h"
#include "core/Bits.h"
#include "core/NumberTexts.h"
#include "core/PacketRecord.h"
#include "core/TextRoutines.h"
#include "core/Utf8Text.h"
#include "exports/CConventions.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

using namespace orb;

namespace {

// The most bytes one read call takes for a packet.
constexpr size_t kFileReadLimit = 255;

// The bytes at buf + offset, or nothing for NULL and negative offsets.
const uint8_t* BytesAt(const uint8_t* buf, int32_t offset) { return buf && offset >= 0 ? buf + offset : nullptr; }

// NaN stands for a missing buffer or a negative offset. The reader gets a pointer without a
// length, so the caller must provide the bytes it reads past the offset.
double NumberAt(const uint8_t* buf, int32_t offset, double (*read)(const uint8_t*)) {
    const uint8_t* bytes = BytesAt(buf, offset);
    return bytes ? read(bytes) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

extern "C" {

ORB_API bool ClearBit(uint8_t n, uint8_t* b) noexcept { return ChangeBit(n, b, false); }

ORB_API bool SetBit(uint8_t n, uint8_t* b) noexcept { return ChangeBit(n, b, true); }

ORB_API bool IsBit(uint8_t n, uint8_t b) noexcept { return TestBit(n, b); }

// The same bit routines, overloaded for 64-bit values.
ORB_API bool ClearBitInt64(uint8_t n, int64_t* v) noexcept { return ChangeBit(n, v, false); }

ORB_API bool SetBitInt64(uint8_t n, int64_t* v) noexcept { return ChangeBit(n, v, true); }

ORB_API bool IsBitInt64(uint8_t n, int64_t v) noexcept { return TestBit(n, v); }

ORB_API bool FreeAndNilLibrary(void** handle) noexcept {
    // The handle is cleared only after dlclose succeeds, so on failure it keeps its value.
    if (!handle || !*handle || dlclose(*handle) != 0)
        return false;
    *handle = nullptr;
    return true;
}

ORB_API bool PackPacket(TPacketRec* packet) noexcept { return packet && PackRecord(*packet); }

ORB_API bool UnPackPacket(TPacketRec* packet) noexcept { return packet && UnpackRecord(*packet); }

// 0 stands for a missing packet, though a real checksum can also be 0.
ORB_API uint16_t Calc16Crc(const TPacketRec* packet, uint8_t start, uint8_t count) noexcept {
    return packet ? RangeCrc(*packet, start, count) : 0;
}

ORB_API uint16_t CalcSum2Crc(const TPacketRec* packet, uint8_t start, uint8_t count) noexcept {
    return packet ? RangeSum(*packet, start, count) : 0;
}

ORB_API bool ShiftBytesToRightInPacket(TPacketRec* packet, uint8_t position, uint8_t count) noexcept {
    return packet && ShiftRight(*packet, position, count);
}

ORB_API bool SetCommandInPacket(TPacketRec* packet, uint16_t command, const char* text) noexcept {
    const auto bytes = TextIn(text);
    // The text is checked even when the packet is NULL; both must be present for SetCommand to
    // run.
    return packet && bytes && SetCommand(*packet, command, *bytes);
}

ORB_API bool ReadFromFileToPacket(int32_t fd, TPacketRec* packet) noexcept {
    if (!packet || fd < 0)
        return false;
    uint8_t data[kFileReadLimit];
    ssize_t got = 0;
    // A read cut short by a signal is retried; any other error gives false and leaves the packet
    // untouched.
    do
        got = read(fd, data, sizeof data);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return false;
    std::memcpy(packet->Data, data, static_cast<size_t>(got));
    // Len is what the one read returned: possibly fewer bytes than asked, or 0 at end of file.
    packet->Len = static_cast<int32_t>(got);
    return true;
}

ORB_API double ThreeBytesToFloat(const uint8_t* buf, int32_t offset) noexcept {
    return NumberAt(buf, offset, ThreeByteFloat);
}

ORB_API double FourBytesToUnsignedFloat(const uint8_t* buf, int32_t offset) noexcept {
    return NumberAt(buf, offset, FourByteUnsignedThousandths);
}

ORB_API bool StringInString(const char* sub, const char* s) noexcept {
    const auto needle = TextIn(sub);
    const auto text = TextIn(s);
    // An empty needle is refused, although find would match it at position 0 of any text.
    return needle && text && !needle->empty() && text->find(*needle) != std::string_view::npos;
}

ORB_API bool OneOfStringsInString(const char* const* subs, int32_t count, const char* s) noexcept {
    return Guarded(false, [&] {
        const auto needles = CharacterListIn(subs, count);
        const auto text = CharactersIn(s);
        if (!needles || !text)
            return false;
        for (const std::u32string& needle : *needles)
            if (Pos(needle, *text) > 0)
                return true;
        return false;
    });
}

ORB_API int32_t CopyStr(const char* s, char* text, int32_t size) noexcept {
    const auto source = TextIn(s);
    return source ? TextOut(*source, text, size) : TextRefused(text, size);
}

ORB_API int32_t SixteenBytesToString(const uint8_t* buf, int32_t offset, int32_t count, char* text,
                                     int32_t size) noexcept {
    // A count of 0 or less gives the empty text without looking at buf.
    if (count <= 0)
        return TextOut({}, text, size);
    const uint8_t* bytes = BytesAt(buf, offset);
    if (!bytes)
        return TextRefused(text, size);
    // A C text ends at its NUL: a fixed field padded with NULs ends there too.
    const auto end = static_cast<const uint8_t*>(std::memchr(bytes, 0, static_cast<size_t>(count)));
    const std::string_view field(reinterpret_cast<const char*>(bytes), end ? size_t(end - bytes) : size_t(count));
    return IsUtf8(field) ? TextOut(field, text, size) : TextRefused(text, size);
}

ORB_API bool Wrap(void* a, void* b, int32_t n) noexcept {
    // Nothing to swap counts as success, even with NULL pointers.
    if (n <= 0)
        return true;
    if (!a || !b)
        return false;
    auto* x = static_cast<uint8_t*>(a);
    auto* y = static_cast<uint8_t*>(b);
    for (int32_t i = 0; i < n; ++i)
        std::swap(x[i], y[i]);
    return true;
}

ORB_API bool CharBlockToInt(const char* s, int32_t index, uint8_t width, int32_t* value) noexcept {
    return Guarded(false, [&] {
        const auto text = CharactersIn(s);
        // The block is read only when there is a place for the number.
        const auto number = text && value ? BlockInteger(*text, index, width) : std::nullopt;
        if (number)
            *value = *number;
        return number.has_value();
    });
}

}  // extern "C"
