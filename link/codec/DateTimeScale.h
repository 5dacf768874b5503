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

// The span of the calendar on the scale: from 0001-01-01 up to the end of
// 9999-12-31. A date-time from the wire may lie far outside it.
constexpr TDateTime kFirstCalendarDay = -693593.0;
constexpr TDateTime kEndCalendarDay = 2958466.0;

// False for a date-time outside the calendar, and for one that is not a number.
bool IsCalendarDateTime(TDateTime value);

// No time zone is applied: the controller's clock is on the same local scale
// as the program's date-times.
TDateTime JavaTimeToDateTime(int64_t ms);
// Rounded to the nearest millisecond, halves to even. A value outside the
// calendar is held at its nearer end (one that is not a number at its
// start), so the milliseconds leave room for arithmetic on them; a caller
// that must refuse such a date asks IsCalendarDateTime first.
int64_t DateTimeToJavaTime(TDateTime value);
// The time of day of value in milliseconds since midnight, rounded the same
// way; midnight for a value that is not a finite number.
int64_t TimeToJavaTime(TDateTime value);

// Wall-clock fields without a zone (Qt::UTC is used only as a zone-free scale).
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);
