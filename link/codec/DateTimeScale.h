// The date-time scale shared by the link and the family helper library: a
// date-time is a day count with the time of day as its fraction (day 0 =
// 1899-12-30), and its conversions to milliseconds since 1970-01-01 (the
// controller's wire form) and to Qt's wall-clock fields.
#pragma once

#include <QDateTime>

#include <cstdint>

using TDateTime = double;

constexpr double kMsPerDay = 86400000.0;
constexpr double kUnixEpochDay = 25569.0;  // 1970-01-01 on the day-count scale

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
