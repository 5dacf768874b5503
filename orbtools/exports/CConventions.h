// The C conventions of the exports (OrbTools.h) in one place: texts in as
// UTF-8 with NULL as the empty text, texts and bytes out whole or not at
// all, and no exception past the boundary. Every export is a thin wrapper:
// it checks its arguments with these helpers and calls the core.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orb {

// The text of an argument: NULL is empty; nothing when it is not UTF-8.
std::optional<std::string_view> TextIn(const char* text);
// The same as characters, for routines that count positions.
std::optional<std::u32string> CharactersIn(const char* text);
// count texts; nothing when the array is NULL with count > 0, count is
// negative, or a text is not UTF-8. A NULL entry is the empty text.
std::optional<std::vector<std::u32string>> CharacterListIn(const char* const* texts, int32_t count);

// A text result for an export whose only result it is: written whole with
// its NUL when it fits in size, else an empty text (when size > 0). Returns
// the size it needs with its NUL, or -1 for a buffer that cannot be used
// (negative size, NULL with a size).
int32_t TextOut(std::string_view text, char* out, int32_t size);
// The same for an export with a result of its own: true when the text was
// written; the size it needs goes to *needed when needed is not NULL.
bool TextOut(std::string_view text, char* out, int32_t size, int32_t* needed);
// An empty text where the caller's buffer allows one, and -1: the result of
// a refused call of a text export.
int32_t TextRefused(char* out, int32_t size);
// The same for an export with a result of its own: *needed is -1; false.
bool TextRefused(char* out, int32_t size, int32_t* needed);
// Bytes follow the text rule without a NUL.
int32_t BytesOut(std::string_view bytes, uint8_t* out, int32_t size);

// Called in a catch block: says in the trace what was thrown.
void TraceCaughtException() noexcept;

// The body's result, or failure when it throws.
template <typename R, typename F>
R Guarded(R failure, F body) noexcept {
    try {
        return body();
    } catch (...) {
        TraceCaughtException();
        return failure;
    }
}

}  // namespace orb
