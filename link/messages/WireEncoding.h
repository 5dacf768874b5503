// How the controller's messages carry numbers, times and texts: integers
// big-endian, date-times as 64-bit milliseconds since 1970-01-01, times of
// day as milliseconds since midnight, strings as a 16-bit byte count and
// UTF-8. The date-time scale itself (DateTimeScale.h) is shared with the
// family helper library.
#pragma once

#include "DateTimeScale.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

uint16_t SwapWord(uint16_t value);
uint32_t SwapDWord(uint32_t value);
uint64_t SwapInt64(uint64_t value);

// "dd.MM.yyyy HH:mm:ss", the program's short date and long time form.
QString DateTimeToText(TDateTime value);

// Each UTF-16 code unit on its own in one to three bytes, as the controller
// writes its texts (a surrogate pair thus becomes two three-byte forms).
std::vector<uint8_t> Utf8Encode(const QString& text);
// The empty text for malformed input: a missing or wrong continuation byte,
// an overlong form, or a lead byte outside the one-to-three-byte forms.
QString Utf8Decode(const uint8_t* data, size_t size);
inline QString Utf8Decode(const std::vector<uint8_t>& bytes) { return Utf8Decode(bytes.data(), bytes.size()); }
