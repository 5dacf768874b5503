// How the controller's messages carry numbers, times and texts: integers
// big-endian, date-times as 64-bit milliseconds since 1970-01-01, times of
// day as milliseconds since midnight, strings as a 16-bit byte count and
// UTF-8. Inside the program a date-time is a day count with the time of day
// as its fraction (day 0 = 1899-12-30).
#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

using TDateTime = double;

constexpr double kMsPerDay = 86400000.0;
constexpr double kUnixEpochDay = 25569.0;  // 1970-01-01 on the day-count scale

uint16_t SwapWord(uint16_t value);
uint32_t SwapDWord(uint32_t value);
uint64_t SwapInt64(uint64_t value);

// No time zone is applied: the controller's clock is on the same local scale
// as the program's date-times.
TDateTime JavaTimeToDateTime(int64_t ms);
// Rounded to the nearest millisecond, halves to even.
int64_t DateTimeToJavaTime(TDateTime value);
// The time of day of value in milliseconds since midnight, rounded the same way.
int64_t TimeToJavaTime(TDateTime value);

// Wall-clock fields without a zone (Qt::UTC is used only as a zone-free scale).
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);
// "dd.MM.yyyy HH:mm:ss", the program's short date and long time form.
QString DateTimeToText(TDateTime value);

// Each UTF-16 code unit on its own in one to three bytes, as the controller
// writes its texts (a surrogate pair thus becomes two three-byte forms).
std::vector<uint8_t> Utf8Encode(const QString& text);
// The empty text for malformed input: a missing or wrong continuation byte,
// an overlong form, or a lead byte outside the one-to-three-byte forms.
QString Utf8Decode(const uint8_t* data, size_t size);
inline QString Utf8Decode(const std::vector<uint8_t>& bytes) { return Utf8Decode(bytes.data(), bytes.size()); }
