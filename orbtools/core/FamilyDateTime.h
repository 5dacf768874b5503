// Date-times as the family writes and reads them. One formatter serves the
// logger's time format and the fixed date texts: the family's date letters
// d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz in either case (an m
// right after an h is minutes) and text in single or double quotes; every
// other character is written as it stands. The fixed texts are
// "dd.mm.yyyy hh:nn:ss" and its parts, whatever the host's settings.
#pragma once

#include "DateTimeScale.h"

#include <optional>
#include <string>
#include <string_view>

namespace orb {

struct TDateTimeFields {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// The day on the day-count scale of a proleptic Gregorian date (the day
// may run past the month's end or below 1: it counts on or back).
int64_t DayNumber(int64_t year, int month, int day);
// The date-time of the fields (the time of day in whole milliseconds).
TDateTime EncodeDateTime(const TDateTimeFields& fields);
// The time of day of the fields in milliseconds.
int64_t MillisecondOfDay(const TDateTimeFields& fields);

// Rounded to the millisecond before it is split (so 10:00:00 less a hair
// reads 10:00:00); nothing outside the years 1 to 9999.
std::optional<TDateTimeFields> SplitDateTime(TDateTime value);
// The local wall clock now.
TDateTimeFields NowFields();

std::string FormatDateTime(std::string_view format, const TDateTimeFields& fields);

// "dd.mm.yyyy hh:nn:ss", the time left out at exactly midnight.
std::string DateTimeText(const TDateTimeFields& fields);
std::optional<std::string> DateTimeText(TDateTime value);
std::optional<std::string> DateText(TDateTime value);
std::optional<std::string> TimeText(TDateTime value);

// "d.m.yyyy" (a real calendar day of the years 1 to 9999); "h:n", "h:n:s"
// or "h:n:s.zzz"; a date, blanks and a time. Blanks around are allowed.
std::optional<TDateTime> ParseDate(std::string_view text);
std::optional<TDateTime> ParseTime(std::string_view text);
std::optional<TDateTime> ParseDateTime(std::string_view text);

}  // namespace orb
