// The calendar arithmetic of the day-count scale (day 0 = 1899-12-30, the
// family's dates from 0001-01-01 to 9999-12-31): fields to days and back,
// and the rounding of a date-time to whole milliseconds. Inline, as every
// step and alignment export splits and rebuilds a date-time on each call.
#pragma once

#include "DateTimeScale.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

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

namespace civil {

constexpr int64_t kMsInDay = 86400000;

constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Days since 1970-01-01 of the first of a month of the proleptic Gregorian
// calendar, and the date of such a day: the standard library's calendar,
// whose conversions are as quick as they come.
constexpr int64_t DaysFromCivil(int64_t y, int m) {
    using namespace std::chrono;
    return sys_days(year(static_cast<int>(y)) / m / 1).time_since_epoch().count();
}

inline void CivilFromDays(int64_t z, TDateTimeFields& fields) {
    using namespace std::chrono;
    const year_month_day date{sys_days(days(z))};
    fields.Year = static_cast<int>(date.year());
    fields.Month = static_cast<int>(static_cast<unsigned>(date.month()));
    fields.Day = static_cast<int>(static_cast<unsigned>(date.day()));
}

constexpr int64_t kDayZero = DaysFromCivil(1899, 12) + 29;
constexpr int64_t kFirstMs = (DaysFromCivil(1, 1) - kDayZero) * kMsInDay;
constexpr int64_t kEndMs = (DaysFromCivil(10000, 1) - kDayZero) * kMsInDay;

}  // namespace civil

inline bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

inline int DaysInMonth(int y, int m) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// The day on the scale of a proleptic Gregorian date (the day may run past
// the month's end or below 1: it counts on or back).
inline int64_t DayNumber(int64_t year, int month, int day) {
    return civil::DaysFromCivil(year, month) - civil::kDayZero + day - 1;
}

// The time of day of the fields in milliseconds.
inline int64_t MillisecondOfDay(const TDateTimeFields& fields) {
    return ((int64_t(fields.Hour) * 60 + fields.Minute) * 60 + fields.Second) * 1000 + fields.Millisecond;
}

// The date-time of the fields (the time of day in whole milliseconds): one
// division of the exact millisecond count, the nearest date-time to it.
inline TDateTime EncodeDateTime(const TDateTimeFields& fields) {
    const int64_t ms = DayNumber(fields.Year, fields.Month, fields.Day) * civil::kMsInDay + MillisecondOfDay(fields);
    return static_cast<double>(ms) / kMsPerDay;
}

// The milliseconds of value on the scale, rounded (halves to even), when it
// lies in the years 1 to 9999: the range test without splitting the value.
inline std::optional<int64_t> ScaleMilliseconds(TDateTime value) {
    // A first coarse bound keeps the millisecond count inside 64 bits.
    if (!std::isfinite(value) || value < -1e6 || value > 3e6)
        return std::nullopt;
    // rint rounds as nearbyint does (halves to even) without saving and
    // restoring the floating-point state, which costs more than the rest.
    const auto ms = static_cast<int64_t>(std::rint(value * kMsPerDay));
    if (ms < civil::kFirstMs || ms >= civil::kEndMs)
        return std::nullopt;
    return ms;
}

// Back to a date-time, when the count lies in those years.
inline std::optional<TDateTime> DateTimeOfMilliseconds(int64_t ms) {
    if (ms < civil::kFirstMs || ms >= civil::kEndMs)
        return std::nullopt;
    return static_cast<double>(ms) / kMsPerDay;
}

// Rounded to the millisecond before it is split (so 10:00:00 less a hair
// reads 10:00:00); nothing outside the years 1 to 9999.
inline std::optional<TDateTimeFields> SplitDateTime(TDateTime value) {
    const std::optional<int64_t> ms = ScaleMilliseconds(value);
    if (!ms)
        return std::nullopt;
    const int64_t days = civil::FloorDiv(*ms, civil::kMsInDay);
    TDateTimeFields fields;
    civil::CivilFromDays(days + civil::kDayZero, fields);
    int64_t rest = *ms - days * civil::kMsInDay;
    fields.Millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    fields.Second = static_cast<int>(rest % 60);
    rest /= 60;
    fields.Minute = static_cast<int>(rest % 60);
    fields.Hour = static_cast<int>(rest / 60);
    return fields;
}

}  // namespace orb
