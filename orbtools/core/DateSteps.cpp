/*
 * Steps, aligns and counts date-times on the day-count scale, reads the devices' BCD and
 * compact-text date-times and builds the Russian date texts. Year, quarter and month work goes
 * through SplitDateTime's fields and a month index (year x 12 + month - 1), which
 * FirstOfMonthIndex turns back into a 1st-of-month day. Sub-day alignment and time-step counting
 * use the rounded millisecond count, while day, minute, second and millisecond steps add reals to
 * the scale. InRange, IsMonthIndex, ShiftedMs and DateTimeOfMilliseconds are where a step or
 * alignment leaving the years 1 to 9999 becomes nothing.
 */
#include "core/DateSteps.h"

#include "core/NumberTexts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace orb {

namespace {

constexpr int64_t kMsInSecond = 1000;
constexpr int64_t kMsInMinute = 60 * kMsInSecond;
constexpr int64_t kMsInHour = 60 * kMsInMinute;
constexpr int64_t kMsInDay = 24 * kMsInHour;
constexpr int kLastYear = 9999;

// Exact milliseconds of split fields from day 0, negative before 1899-12-30; used where whole days
// matter.
int64_t TotalMs(const TDateTimeFields& f) { return DayNumber(f.Year, f.Month, f.Day) * kMsInDay + MillisecondOfDay(f); }

// True when the value, rounded to the millisecond, lies in the years 1 to 9999.
bool InRange(TDateTime value) { return ScaleMilliseconds(value).has_value(); }

std::optional<TDateTime> IfInRange(TDateTime value) { return InRange(value) ? std::optional(value) : std::nullopt; }

// ms + n units, nothing when that overflows (no date-time is that far).
std::optional<TDateTime> ShiftedMs(int64_t ms, int64_t n, int64_t unitMs) {
    int64_t shift = 0;
    int64_t sum = 0;
    // The builtins report an overflowing product or sum instead of wrapping, so a huge count gives
    // nothing rather than a wrapped date.
    if (__builtin_mul_overflow(n, unitMs, &shift) || __builtin_add_overflow(ms, shift, &sum))
        return std::nullopt;
    return DateTimeOfMilliseconds(sum);
}

// A month counted from year 0 (year x 12 + month - 1) of the years 1 to 9999.
bool IsMonthIndex(int64_t index) { return index >= 12 && index < (kLastYear + 1) * int64_t(12); }

// The first day of such a month, at 00:00.
std::optional<TDateTime> FirstOfMonthIndex(int64_t index) {
    if (!IsMonthIndex(index))
        return std::nullopt;
    // Example: index 24291 is year 2024 (24291 / 12) and month 3 + 1, so April 1st 2024 as a whole
    // day number.
    return static_cast<double>(DayNumber(index / 12, static_cast<int>(index % 12) + 1, 1));
}

// value mod n (toward zero) for a field of at most a few thousand: a 32-bit
// division, as a 64-bit one costs more than the rest of an alignment.
int64_t FieldCut(int64_t value, int64_t n) {
    // A value below |n| is its own remainder: FieldCut(3, 5) = 3, FieldCut(17, 5) = 2. This test
    // also keeps n in 32 bits whenever the value is; callers reject n = 0 first.
    if (n > value || n < -value)
        return value;
    return static_cast<int32_t>(value) % static_cast<int32_t>(n);
}

// The grid of n units within the next larger unit, for units below the
// hour: their fields come from the millisecond count alone, as every larger
// unit up to the day is a whole number of them.
std::optional<TDateTime> AlignWithin(TDateTime d, int64_t unitMs, int64_t largerMs, int64_t n, bool up) {
    const std::optional<int64_t> ms = ScaleMilliseconds(d);
    if (!ms || n == 0)
        return std::nullopt;
    // Kept non-negative for date-times before day 0, where % of a negative count is negative.
    const int64_t inLarger = (*ms % largerMs + largerMs) % largerMs;
    const int64_t cut = FieldCut(inLarger / unitMs, n);
    const int64_t rest = inLarger % unitMs;
    // Example, 15-second grid at 10:00:37.250: inLarger 37250, 37 whole seconds, cut 37 % 15 = 7,
    // rest 250, base 10:00:30.000.
    const int64_t base = *ms - cut * unitMs - rest;
    // Up moves only when something was cut, so 10:00:37.250 goes to 10:00:45 but a value on the
    // grid stays.
    return ShiftedMs(base, up && (cut > 0 || rest > 0) ? n : 0, unitMs);
}

int64_t MonthIndex(const TDateTimeFields& f) { return int64_t(f.Year) * 12 + f.Month - 1; }

// Anything past midnight of the 1st counts as cut off for months, quarters and years.
bool AfterFirstOfMonth(const TDateTimeFields& f) { return f.Day > 1 || MillisecondOfDay(f) > 0; }

// Rounded to hundredths of a second, halves to even, then cut to whole
// seconds toward zero. rint rounds as the default mode does, halves to even.
TDateTime CutToSeconds(TDateTime d) {
    // A day has 8640000 hundredths of a second; rounding there first lets 12:00:00.996 become
    // 12:00:01, not 12:00:00.
    const auto hundredths = static_cast<int64_t>(std::rint(d * 8640000.0));
    // Integer division cuts toward zero, so before day 0 the seconds are cut toward day 0.
    return static_cast<double>(hundredths / 100) / 86400.0;
}

// Whole-time-unit additions go through the real scale, as the family's do.
std::optional<TDateTime> AddReal(TDateTime d, double days) { return InRange(d) ? IfInRange(d + days) : std::nullopt; }

// Used only by CountTimeSteps; Second, FixedDate and any unknown kind fall to one second.
int64_t UnitMs(TDiscretKind kind) {
    switch (kind) {
    case TDiscretKind::Day: return kMsInDay;
    case TDiscretKind::Hour: return kMsInHour;
    case TDiscretKind::Minute: return kMsInMinute;
    case TDiscretKind::Millisecond: return 1;
    default: return kMsInSecond;
    }
}

// Reads text[at] and text[at + 1] unchecked; CompactTextDateTime tests the length first.
std::optional<int> TwoDigits(std::u32string_view text, size_t at) {
    const char32_t high = text[at];
    const char32_t low = text[at + 1];
    if (high < U'0' || high > U'9' || low < U'0' || low > U'9')
        return std::nullopt;
    return static_cast<int>((high - U'0') * 10 + (low - U'0'));
}

// Genitive month names for texts like "31 декабря", indexed by Month - 1.
constexpr const char* kMonthsGenitive[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                           "июля",   "августа", "сентября", "октября", "ноября", "декабря"};

}  // namespace

std::optional<TDateTime> AddMonths(TDateTime d, int64_t n) {
    std::optional<TDateTimeFields> f = SplitDateTime(d);
    // The bound on n rejects early any step that cannot stay within the month indexes of years 1
    // to 9999.
    if (!f || n > 12 * int64_t(kLastYear) || n < -12 * int64_t(kLastYear))
        return std::nullopt;
    const int64_t index = MonthIndex(*f) + n;
    if (!IsMonthIndex(index))
        return std::nullopt;
    f->Year = static_cast<int>(index / 12);
    f->Month = static_cast<int>(index % 12) + 1;
    // 2024-01-31 10:00 plus one month gives 2024-02-29 10:00, plus two gives 2024-03-31 10:00;
    // EncodeDateTime keeps the time of day.
    f->Day = std::min(f->Day, DaysInMonth(f->Year, f->Month));
    return EncodeDateTime(*f);
}

std::optional<TDateTime> AddYears(TDateTime d, int64_t n) {
    // 9999 bounds n so 12 x n fits; 2024-02-29 plus one year becomes 2025-02-28 by the month
    // clamp.
    if (n > kLastYear || n < -kLastYear)
        return std::nullopt;
    return AddMonths(d, 12 * n);
}

// AddReal adds whole days as a real and checks both start and sum, so time of day and any
// sub-millisecond part carry over.
std::optional<TDateTime> AddDays(TDateTime d, int64_t n) { return AddReal(d, static_cast<double>(n)); }

std::optional<TDateTime> AddWholeSeconds(TDateTime d, int64_t n) {
    return AddReal(d, static_cast<double>(n) / 86400.0);
}

std::optional<TDateTime> AddMilliseconds(TDateTime d, int64_t n) {
    return AddReal(d, static_cast<double>(n) / kMsPerDay);
}

std::optional<TDateTime> AddMinutes(TDateTime d, int64_t n) {
    const std::optional<TDateTime> moved = AddReal(d, static_cast<double>(n) / 1440.0);
    // Hour steps arrive as 60 x n minutes; the sum is cut to whole seconds and checked again after
    // the cut.
    return moved ? IfInRange(CutToSeconds(*moved)) : std::nullopt;
}

std::optional<TDateTime> StepByDiscret(TDateTime d, const TDiscret& step, bool back) {
    const int64_t n = back ? -int64_t(step.Count) : int64_t(step.Count);
    switch (static_cast<TDiscretKind>(step.Kind)) {
    case TDiscretKind::Year: return AddYears(d, n);
    // A quarter is three months; back only flips the sign, so back with a negative Count steps
    // forward.
    case TDiscretKind::Quarter: return AddMonths(d, 3 * n);
    case TDiscretKind::Month: return AddMonths(d, n);
    case TDiscretKind::Day: return AddDays(d, n);
    case TDiscretKind::Hour: return AddMinutes(d, 60 * n);
    case TDiscretKind::Minute: return AddMinutes(d, n);
    case TDiscretKind::Second: return AddWholeSeconds(d, n);
    case TDiscretKind::Millisecond: return AddMilliseconds(d, n);
    // FixedDate and unknown kinds give d unchanged, but only inside the years 1 to 9999.
    default: return IfInRange(d);
    }
}

std::optional<TDateTime> RoundToSeconds(TDateTime d) { return InRange(d) ? IfInRange(CutToSeconds(d)) : std::nullopt; }

// std::trunc cuts toward zero: 2.75 gives 2.0, -1.25 gives -1.0.
std::optional<TDateTime> WholeDays(TDateTime d) { return InRange(d) ? IfInRange(std::trunc(d)) : std::nullopt; }

std::optional<int64_t> RoundedSeconds(TDateTime d) {
    if (!InRange(d))
        return std::nullopt;
    // Example: 0.5 gives 43200; the range test ran first, so the product fits 64 bits.
    return static_cast<int64_t>(std::rint(d * 86400.0));
}

std::optional<TDateTime> FirstDayOfMonth(TDateTime d) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    return f ? FirstOfMonthIndex(MonthIndex(*f)) : std::nullopt;
}

std::optional<TDateTime> FirstDayOfPreviousMonth(TDateTime d) {
    // AddMonths clamps the day first (March 31 back one month is the end of February); January of
    // year 1 gives nothing.
    const std::optional<TDateTime> before = AddMonths(d, -1);
    return before ? FirstDayOfMonth(*before) : std::nullopt;
}

std::optional<TDateTime> FirstDayOfQuarter(TDateTime d) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    // Example: May is quarter 2, so the index is year x 12 + 3, April 1st.
    return f ? FirstOfMonthIndex(int64_t(f->Year) * 12 + (QuarterOfMonth(f->Month) - 1) * 3) : std::nullopt;
}

std::optional<TDateTime> FirstDayOfYear(TDateTime d) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    return f ? FirstOfMonthIndex(int64_t(f->Year) * 12) : std::nullopt;
}

// 64 bits keep month - 1 from overflowing; months 1-3 give 1, 10-12 give 4.
int32_t QuarterOfMonth(int32_t month) { return static_cast<int32_t>((int64_t(month) - 1) / 3 + 1); }

std::optional<TDateTime> AlignToSeconds(TDateTime d, int64_t n, bool up) {
    return AlignWithin(d, kMsInSecond, kMsInMinute, n, up);
}

std::optional<TDateTime> AlignToMinutes(TDateTime d, int64_t n, bool up) {
    return AlignWithin(d, kMsInMinute, kMsInHour, n, up);
}

std::optional<TDateTime> AlignToDays(TDateTime d, int64_t n, bool up) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    if (!f || n == 0)
        return std::nullopt;
    // Day 17 on a 5-day grid cuts 2 to the 15th; day 3 cuts 3 to day 0, the last day of the month
    // before.
    const int64_t cut = FieldCut(f->Day, n);
    const bool cutOff = cut > 0 || MillisecondOfDay(*f) > 0;
    // A day of 0 or below counts back into the month before.
    const int64_t day = DayNumber(f->Year, f->Month, 1) + (f->Day - cut) - 1;
    // With up, the 17th at 10:00 on a 5-day grid goes to the 20th at 00:00; a step past the
    // month's end counts on into the next month.
    return ShiftedMs(day * kMsInDay, up && cutOff ? n : 0, kMsInDay);
}

std::optional<TDateTime> AlignToMonths(TDateTime d, int64_t n, bool up) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    if (!f || n == 0)
        return std::nullopt;
    // A 3-month grid falls on months 3, 6, 9, 12: July 15 cuts 1 to June 1st, up gives September
    // 1st; February cuts 2 to December of the year before.
    const int64_t cut = FieldCut(f->Month, n);
    const bool cutOff = cut > 0 || AfterFirstOfMonth(*f);
    return FirstOfMonthIndex(MonthIndex(*f) - cut + (up && cutOff ? n : 0));
}

std::optional<TDateTime> AlignToQuarters(TDateTime d, int64_t n, bool up) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    if (!f || n == 0)
        return std::nullopt;
    const int quarter = QuarterOfMonth(f->Month);
    const int64_t cut = FieldCut(quarter, n);
    // Cut off unless the date is midnight on the 1st of the quarter's first month.
    const bool cutOff = cut > 0 || f->Month != (quarter - 1) * 3 + 1 || AfterFirstOfMonth(*f);
    // Example, 2024-05-10 with n = 2: quarter 2, cut 0, cut off as May is not April; down gives
    // April 1st, up index 2024 x 4 + 3, October 1st.
    const int64_t quarterIndex = int64_t(f->Year) * 4 + quarter - 1 - cut + (up && cutOff ? n : 0);
    // Keeps quarterIndex x 3 inside 64 bits for any n; FirstOfMonthIndex checks the years.
    if (quarterIndex < 0 || quarterIndex > std::numeric_limits<int64_t>::max() / 3)
        return std::nullopt;
    return FirstOfMonthIndex(quarterIndex * 3);
}

std::optional<TDateTime> AlignToYears(TDateTime d, int64_t n, bool up) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    if (!f || n == 0)
        return std::nullopt;
    const int64_t cut = FieldCut(f->Year, n);
    const bool cutOff = cut > 0 || f->Month > 1 || AfterFirstOfMonth(*f);
    // Year 2024 on a 10-year grid cuts 4 to 2020, up 2030; with n = 5000 the whole year is cut, so
    // down gives year 0 and nothing, up gives 5000.
    const int64_t year = f->Year - cut + (up && cutOff ? n : 0);
    if (year < 1 || year > kLastYear)
        return std::nullopt;
    return FirstOfMonthIndex(year * 12);
}

std::optional<TDateTime> AlignToDiscret(TDateTime d, const TDiscret& step, bool up) {
    // A fixed step gives d with no range check.
    if (step.Fixed)
        return d;
    if (step.Kind == static_cast<uint8_t>(TDiscretKind::FixedDate))
        return 2.0;
    if (step.Count == 0)
        return d;
    const int64_t n = step.Count;
    switch (static_cast<TDiscretKind>(step.Kind)) {
    case TDiscretKind::Year: return AlignToYears(d, n, up);
    case TDiscretKind::Quarter: return AlignToQuarters(d, n, up);
    case TDiscretKind::Month: return AlignToMonths(d, n, up);
    case TDiscretKind::Day: return AlignToDays(d, n, up);
    // 60 x n minutes always exceeds the minute of the hour, so the whole minute count is cut to
    // the start of the hour; up adds n hours.
    case TDiscretKind::Hour: return AlignToMinutes(d, 60 * n, up);
    case TDiscretKind::Minute: return AlignToMinutes(d, n, up);
    case TDiscretKind::Second: return AlignToSeconds(d, n, up);
    // Milliseconds align within the second: 10:00:00.437 on a 100 ms grid gives .400, with up
    // .500.
    case TDiscretKind::Millisecond: return AlignWithin(d, 1, kMsInSecond, n, up);
    default: return d;
    }
}

namespace {

// Whole calendar steps: by year, quarter and month numbers.
std::optional<int64_t> CountCalendarSteps(TDiscretKind kind, int32_t n, TDateTime from, TDateTime to) {
    const std::optional<TDateTimeFields> a = SplitDateTime(from);
    const std::optional<TDateTimeFields> b = SplitDateTime(to);
    if (!a || !b)
        return std::nullopt;
    // At most 120000 months apart: 32-bit divisions.
    const int32_t years = b->Year - a->Year;
    switch (kind) {
    // Only year, quarter or month numbers count, not days: 2023-12-31 to 2024-01-01 is one year
    // step, 2024-01-31 to 2024-02-01 one month step.
    case TDiscretKind::Year: return years / n;
    // Example: 2023 Q4 to 2024 Q2 is 4 + 2 - 4 = 2 quarters; integer division cuts toward zero.
    case TDiscretKind::Quarter: return (years * 4 + QuarterOfMonth(b->Month) - QuarterOfMonth(a->Month)) / n;
    default: return (years * 12 + b->Month - a->Month) / n;
    }
}

// Whole milliseconds apart: a step of exactly one hour counts as one, where
// the difference of two reals could fall a hair short.
std::optional<int64_t> CountTimeSteps(TDiscretKind kind, int64_t n, TDateTime from, TDateTime to) {
    const std::optional<int64_t> a = ScaleMilliseconds(from);
    const std::optional<int64_t> b = ScaleMilliseconds(to);
    if (!a || !b)
        return std::nullopt;
    // Example: 10:00 to 12:59:59.999 by one hour is 10799999 / 3600000 = 2; the divisor fits 64
    // bits for any 32-bit n.
    return (*b - *a) / (UnitMs(kind) * n);
}

}  // namespace

std::optional<int32_t> CountDiscrets(const TDiscret& step, TDateTime from, TDateTime to) {
    if (step.Count == 0)
        return std::nullopt;
    const auto kind = static_cast<TDiscretKind>(step.Kind);
    const bool calendar = kind == TDiscretKind::Year || kind == TDiscretKind::Quarter || kind == TDiscretKind::Month;
    const std::optional<int64_t> count =
        calendar ? CountCalendarSteps(kind, step.Count, from, to) : CountTimeSteps(kind, step.Count, from, to);
    if (!count || *count < std::numeric_limits<int32_t>::min() || *count > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*count);
}

std::optional<TDateTime> DiscretLength(const TDiscret& step) {
    // Read unsigned: a Count of 65537 is a length of 1, and -1 is 65535.
    const int c = static_cast<uint16_t>(step.Count);
    // Starting at day 0 makes the result's day number the length itself.
    int64_t year = 1899;
    int64_t month = 12;
    int64_t day = 30;
    int64_t timeMs = 0;
    switch (static_cast<TDiscretKind>(step.Kind)) {
    case TDiscretKind::Year: year += c; break;
    case TDiscretKind::Quarter: month += 3 * c - 2; break;
    // One month: month 13 carries to 1900-01-30, day number 31, so a month measures 31 days.
    case TDiscretKind::Month: month += c; break;
    // Days count on past the 30th, so c days give exactly c.
    case TDiscretKind::Day: day += c; break;
    case TDiscretKind::Hour: timeMs = c * kMsInHour; break;
    case TDiscretKind::Minute: timeMs = c * kMsInMinute; break;
    case TDiscretKind::Millisecond: timeMs = c; break;
    default: timeMs = c * kMsInSecond;
    }
    // Months past December carry into the year; days past the month's end
    // count on into the months after it.
    year += (month - 1) / 12;
    // month is 12 or above here, so the carry is never negative; 14 months gives month 26, year
    // 1901, month 2, and February 30 counts on to March 2.
    month = (month - 1) % 12 + 1;
    if (year > kLastYear)
        return std::nullopt;
    return DateTimeOfMilliseconds(DayNumber(year, static_cast<int>(month), static_cast<int>(day)) * kMsInDay + timeMs);
}

bool IsCorrectDate(int year, int month, int day) {
    return year >= 1 && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsCorrectTime(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 &&
           millisecond <= 999;
}

std::optional<int> BcdValue(uint8_t b) {
    // Example: 0x45 gives 45; 0x4A gives nothing, as its low digit is 10.
    const int high = b >> 4;
    const int low = b & 0x0F;
    if (high > 9 || low > 9)
        return std::nullopt;
    return high * 10 + low;
}

std::optional<TSixByteFields> DecodeSixBytes(std::string_view bytes, int64_t pos, int century) {
    if (pos < 0)
        return std::nullopt;
    TSixByteFields fields;
    std::optional<int>* const order[] = {&fields.Hour, &fields.Minute, &fields.Second,
                                         &fields.Day,  &fields.Month,  &fields.Year};
    for (size_t k = 0; k < std::size(order); ++k) {
        // A byte past the end leaves that field and the later ones absent.
        if (static_cast<uint64_t>(pos) + k >= bytes.size())
            break;
        const std::optional<int> value = BcdValue(static_cast<uint8_t>(bytes[pos + k]));
        // One non-BCD byte rejects the whole record, even after good fields.
        if (!value)
            return std::nullopt;
        *order[k] = value;
    }
    // Example with century 2000: bytes 0x13 0x45 0x00 0x31 0x12 0x24 read 13:45:00 on 2024-12-31.
    if (fields.Year)
        *fields.Year += century;
    return fields;
}

std::optional<TDateTime> SixBytesDateTime(std::string_view bytes, int64_t pos, int64_t len, int century) {
    if (pos < 0 || len < 0)
        return std::nullopt;
    // A start past the end gives an empty part, so every field is absent; substr keeps at most len
    // bytes.
    const std::string_view part =
        static_cast<uint64_t>(pos) >= bytes.size() ? std::string_view() : bytes.substr(pos, len);
    const std::optional<TSixByteFields> f = DecodeSixBytes(part, 0, century);
    if (!f)
        return std::nullopt;
    TDateTimeFields time;
    time.Hour = f->Hour.value_or(0);
    time.Minute = f->Minute.value_or(0);
    time.Second = f->Second.value_or(0);
    // Absent fields read as 0; a time that is no time of day, hour 25 say, becomes midnight
    // instead of failing.
    int64_t ms = IsCorrectTime(time.Hour, time.Minute, time.Second, 0) ? MillisecondOfDay(time) : 0;
    const int year = f->Year.value_or(0), month = f->Month.value_or(0), day = f->Day.value_or(0);
    // Without a real date only the time on day 0 remains: bytes 0x08 0x30 0x00 give 0.3541666...,
    // 08:30.
    if (IsCorrectDate(year, month, day))
        ms += DayNumber(year, month, day) * kMsInDay;
    return static_cast<double>(ms) / kMsPerDay;
}

std::optional<TDateTime> CompactTextDateTime(std::u32string_view text, int century) {
    if (text.size() < 6)
        return -1.0;
    const std::optional<int> year = TwoDigits(text, 0), month = TwoDigits(text, 2), day = TwoDigits(text, 4);
    if (!year || !month || !day || !IsCorrectDate(century + *year, *month, *day))
        return std::nullopt;
    TDateTimeFields f;
    f.Year = century + *year;
    f.Month = *month;
    f.Day = *day;
    // With 6 to 11 characters the date is read at midnight: "240229" with century 2000 is
    // 2024-02-29 00:00.
    if (text.size() >= 12) {
        const std::optional<int> hour = TwoDigits(text, 6), minute = TwoDigits(text, 8), second = TwoDigits(text, 10);
        if (!hour || !minute || !second || !IsCorrectTime(*hour, *minute, *second, 0))
            return std::nullopt;
        f.Hour = *hour;
        f.Minute = *minute;
        f.Second = *second;
    }
    return EncodeDateTime(f);
}

// No rounding to the millisecond and no range check on either date-time.
bool SecondsPassed(int32_t seconds, TDateTime start, TDateTime now) { return (now - start) * 86400.0 >= seconds; }

std::optional<std::string> TimeWithMillisecondsText(TDateTime d) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    // Rounded to the millisecond first, so 10:00:00.9996 reads 10:00:01.000.
    return f ? std::optional<std::string>(FormatDateTime("hh:nn:ss.zzz", *f)) : std::nullopt;
}

std::optional<std::string> DayCountText(TDateTime d) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    if (!f)
        return std::nullopt;
    // Whole days from day 0, cut toward zero: 2.5 gives 2; the bounded years keep this in 32 bits.
    const auto days = static_cast<int32_t>(TotalMs(*f) / kMsInDay);
    return CountWithNoun(days, "день", "дня", "дней");
}

std::optional<std::string> LongDateTimeText(TDateTime d, bool asPeriod) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    if (!f)
        return std::nullopt;
    std::string text;
    // Under one day, and every value before day 0, shows the time alone.
    if (TotalMs(*f) >= kMsInDay) {
        // DayCountText splits the same d just split here, so it has a value.
        if (asPeriod)
            text = *DayCountText(d);
        else
            text =
                std::to_string(f->Day) + ' ' + kMonthsGenitive[f->Month - 1] + ' ' + FormatDateTime("yyyy", *f) + " г.";
        text += ' ';
    }
    // Example: 2.5 with asPeriod gives the day count, a space, then 12:00:00.
    return text + FormatDateTime("h:nn:ss", *f);
}

}  // namespace orb
