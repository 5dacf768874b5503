// The family's date arithmetic: stepping a date-time by a time step (a kind
// and a count), aligning it to the grid of a step, counting steps between
// two date-times, calendar parts, the six-byte BCD date-time of the devices
// and the compact "yymmdd[hhnnss]" text. A date-time is first rounded to the
// millisecond and split (SplitDateTime), so 23:59:59.9999 is midnight and
// steps count whole milliseconds. Nothing here leaves the years 1 to 9999:
// a date-time outside them, or a step that would leave them, gives nothing.
// Counts are 64-bit inside, so 60 x Count and -Count cannot overflow.
#pragma once

#include "core/FamilyDateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orb {

// The kinds of a time step, by their numbers in the family's records.
enum class TDiscretKind : uint8_t {
    Year = 0,
    Quarter = 1,
    Month = 2,
    Day = 3,
    Hour = 4,
    Minute = 5,
    Second = 6,
    FixedDate = 7,
    Millisecond = 8,
};

struct TDiscret {
    uint8_t Kind = 0;  // a TDiscretKind; any other number is a step of no kind
    int32_t Count = 0;
    bool Fixed = false;  // not aligned by AlignToDiscret
};

// Years and months: the day cut to the target month's length, the time of
// day kept. Days, seconds and milliseconds: added as they are. Minutes: added,
// then RoundToSeconds.
std::optional<TDateTime> AddYears(TDateTime d, int64_t n);
std::optional<TDateTime> AddMonths(TDateTime d, int64_t n);
std::optional<TDateTime> AddDays(TDateTime d, int64_t n);
std::optional<TDateTime> AddMinutes(TDateTime d, int64_t n);
std::optional<TDateTime> AddWholeSeconds(TDateTime d, int64_t n);
std::optional<TDateTime> AddMilliseconds(TDateTime d, int64_t n);
// One step forward, or back; a fixed-date step or one of no kind changes nothing.
std::optional<TDateTime> StepByDiscret(TDateTime d, const TDiscret& step, bool back);

// Rounded to hundredths of a second (halves to even), then cut to whole seconds.
std::optional<TDateTime> RoundToSeconds(TDateTime d);
// The integer part, toward zero.
std::optional<TDateTime> WholeDays(TDateTime d);
// D x 86400 rounded to the nearest integer, halves to even.
std::optional<int64_t> RoundedSeconds(TDateTime d);

std::optional<TDateTime> FirstDayOfMonth(TDateTime d);
std::optional<TDateTime> FirstDayOfPreviousMonth(TDateTime d);
std::optional<TDateTime> FirstDayOfQuarter(TDateTime d);
std::optional<TDateTime> FirstDayOfYear(TDateTime d);
int32_t QuarterOfMonth(int32_t month);

// Down to the grid of n units within the next larger unit (seconds within
// the minute, days within the month, months within the year ...) and, with
// up, one step of n further when anything was cut off. n = 0 gives nothing.
std::optional<TDateTime> AlignToSeconds(TDateTime d, int64_t n, bool up);
std::optional<TDateTime> AlignToMinutes(TDateTime d, int64_t n, bool up);
std::optional<TDateTime> AlignToDays(TDateTime d, int64_t n, bool up);
std::optional<TDateTime> AlignToMonths(TDateTime d, int64_t n, bool up);
std::optional<TDateTime> AlignToQuarters(TDateTime d, int64_t n, bool up);
std::optional<TDateTime> AlignToYears(TDateTime d, int64_t n, bool up);
// A fixed step and a count of 0 leave D; the fixed-date kind gives 1900-01-01.
std::optional<TDateTime> AlignToDiscret(TDateTime d, const TDiscret& step, bool up);

// Whole steps from one date-time to the other (toward zero, negative when
// to comes first); nothing for a count of 0 or a number past 32 bits.
std::optional<int32_t> CountDiscrets(const TDiscret& step, TDateTime from, TDateTime to);
// One step's length from 1899-12-30, by the low 16 bits of its count.
std::optional<TDateTime> DiscretLength(const TDiscret& step);

bool IsCorrectDate(int year, int month, int day);
bool IsCorrectTime(int hour, int minute, int second, int millisecond);
// The two hexadecimal digits read as decimal ones; nothing for a digit above 9.
std::optional<int> BcdValue(uint8_t b);

// The fields of a six-byte date-time: hour, minute, second, day, month, year
// of the century. A field whose byte lies past the end of the bytes is absent.
struct TSixByteFields {
    std::optional<int> Hour, Minute, Second, Day, Month, Year;
};
// From bytes[pos] on; the year is century + the byte. Nothing for a negative
// position or a byte that is no BCD.
std::optional<TSixByteFields> DecodeSixBytes(std::string_view bytes, int64_t pos, int century);
// The len bytes from bytes[pos] (fewer at the end): the time when it is a
// time of day (else midnight) plus the date when it is a date.
std::optional<TDateTime> SixBytesDateTime(std::string_view bytes, int64_t pos, int64_t len, int century);

// "yymmdd" and optionally "hhnnss" (the first 12 characters count, the
// rest is ignored); -1 for fewer than 6 characters; nothing for fields
// that are no two digits or no real date or time.
std::optional<TDateTime> CompactTextDateTime(std::u32string_view text, int century);

// Whether seconds have passed from start to now (a real comparison).
bool SecondsPassed(int32_t seconds, TDateTime start, TDateTime now);

// "hh:nn:ss.zzz".
std::optional<std::string> TimeWithMillisecondsText(TDateTime d);
// The whole days and the Russian noun for them: "2 дня".
std::optional<std::string> DayCountText(TDateTime d);
// "31 декабря 2024 г. 13:45:00", or with asPeriod "2 дня 12:00:00"; under
// one day the time alone ("H:mm:ss").
std::optional<std::string> LongDateTimeText(TDateTime d, bool asPeriod);

}  // namespace orb
