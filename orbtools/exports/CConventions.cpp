/*
 * Implements the argument and result helpers that every export shares. Texts coming in are checked
 * as UTF-8, with NULL read as the empty text. Results go out by a size-first protocol: TextOut and
 * BytesOut work out the needed size through SizeNeeded and BufferUsable before touching the
 * buffer, so a caller can pass a NULL buffer with size 0 to learn the size and then call again.
 * TextRefused is what a text export returns when its arguments fail. TraceCaughtException must run
 * inside a catch block, as Guarded runs it.
 */
#include "exports/CConventions.h"

#include "core/OrbTrace.h"
#include "core/Utf8Text.h"

#include <cstring>
#include <exception>

namespace orb {

namespace {

// A buffer is usable when its size is not negative and it is either non-NULL or empty; a NULL
// buffer with size 0 is how a caller asks only for the needed size.
bool BufferUsable(const void* out, int32_t size) { return size >= 0 && (out || size == 0); }

// The size a result needs in a buffer; nothing when it cannot be told in 32 bits.
std::optional<int32_t> SizeNeeded(size_t length, size_t terminator) {
    // The check is written as a subtraction so that it cannot overflow itself: with a terminator
    // of 1, a length of INT32_MAX is refused, while INT32_MAX - 1 gives exactly INT32_MAX.
    if (length > static_cast<size_t>(INT32_MAX) - terminator)
        return std::nullopt;
    return static_cast<int32_t>(length + terminator);
}

}  // namespace

std::optional<std::string_view> TextIn(const char* text) {
    // NULL becomes the empty view, which passes the UTF-8 check; the view borrows the caller's
    // memory, so it is valid only while the argument is.
    const std::string_view bytes = text ? std::string_view(text) : std::string_view();
    return IsUtf8(bytes) ? std::optional<std::string_view>(bytes) : std::nullopt;
}

std::optional<std::u32string> CharactersIn(const char* text) {
    const std::optional<std::string_view> bytes = TextIn(text);
    return bytes ? std::optional<std::u32string>(DecodeUtf8(*bytes)) : std::nullopt;
}

std::optional<std::vector<std::u32string>> CharacterListIn(const char* const* texts, int32_t count) {
    // A zero count accepts a NULL array and yields an empty list.
    if (count < 0 || (count > 0 && !texts))
        return std::nullopt;
    std::vector<std::u32string> list;
    list.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::optional<std::u32string> text = CharactersIn(texts[i]);
        // One entry that is not UTF-8 rejects the whole list rather than being skipped.
        if (!text)
            return std::nullopt;
        list.push_back(std::move(*text));
    }
    return list;
}

int32_t TextOut(std::string_view text, char* out, int32_t size) {
    const std::optional<int32_t> needed = SizeNeeded(text.size(), 1);
    // A refused call still writes the empty text where the buffer allows it.
    if (!BufferUsable(out, size) || !needed)
        return TextRefused(out, size);
    // Example: "abc" needs 4. With size 4 the three bytes and the NUL are written and 4 is
    // returned; with size 3 only out[0] becomes NUL and 4 is still returned, so the caller can
    // retry with room.
    if (*needed <= size) {
        // An empty view may hold a NULL data pointer, so the copy is skipped rather than made from
        // it.
        if (!text.empty())
            std::memcpy(out, text.data(), text.size());
        out[text.size()] = '\0';
    } else if (size > 0) {
        out[0] = '\0';
    }
    return *needed;
}

bool TextOut(std::string_view text, char* out, int32_t size, int32_t* needed) {
    const int32_t result = TextOut(text, out, size);
    if (needed)
        *needed = result;
    // True only when the whole text fitted; a refused buffer gives -1 and so false.
    return result >= 0 && result <= size;
}

int32_t TextRefused(char* out, int32_t size) {
    if (out && size > 0)
        out[0] = '\0';
    return -1;
}

bool TextRefused(char* out, int32_t size, int32_t* needed) {
    if (needed)
        *needed = -1;
    TextRefused(out, size);
    return false;
}

void TraceCaughtException() noexcept {
    // Returning early keeps the rethrow and the message off the path when debug tracing is off.
    if (!lcOrbTools().isDebugEnabled())
        return;
    try {
        // Rethrows the exception being handled, so this only works inside a catch block; outside
        // one, a bare throw calls std::terminate.
        throw;
    } catch (const std::exception& error) {
        qCDebug(lcOrbTools) << "an export failed:" << error.what();
    } catch (...) {
        qCDebug(lcOrbTools) << "an export failed: an exception of no standard type";
    }
}

int32_t BytesOut(std::string_view bytes, uint8_t* out, int32_t size) {
    const std::optional<int32_t> needed = SizeNeeded(bytes.size(), 0);
    if (!BufferUsable(out, size) || !needed)
        return -1;
    // Unlike TextOut, a buffer too small is left untouched, since bytes have no empty form to
    // write.
    if (*needed <= size && !bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
    return *needed;
}

}  // namespace orb
