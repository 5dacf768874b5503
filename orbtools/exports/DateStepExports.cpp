// Exports of the time steps and the calendar: thin wrappers over
// core/DateSteps. "Now" and the current century come from the local clock here.
#include "OrbTools.h"
#include "core/DateSteps.h"
#include "exports/CConventions.h"

#include <limits>

using namespace orb;

namespace {

// NaN is the double result for no date; it compares unequal even to itself, so callers must test
// it with isnan.
constexpr double kNoDate = std::numeric_limits<double>::quiet_NaN();

// Truncates the year to its hundreds, e.g. 2024 gives 2000; the six-byte and compact text readers
// are handed this century.
int CurrentCentury() { return NowFields().Year / 100 * 100; }

// Fixed is a C integer flag; any non-zero value counts as true.
TDiscret DiscretOf(const TTimeDiscret& s) { return {s.Kind, s.Count, s.Fixed != 0}; }

// *d replaced by the routine's result; false, *d unchanged, when it has none.
template <typename F>
bool Change(double* d, F routine) {
    // *d is written only when the routine has a result, so a failed step leaves the caller's value
    // as it was.
    if (!d)
        return false;
    const std::optional<TDateTime> result = routine(*d);
    if (result)
        *d = *result;
    return result.has_value();
}

bool Step(double* d, int64_t n, std::optional<TDateTime> (*add)(TDateTime, int64_t)) {
    // The lambda captures n so that every adder, whatever its unit, fits the one-argument routine
    // Change expects.
    return Change(d, [&](TDateTime value) { return add(value, n); });
}

bool Align(double* d, int32_t n, bool up, std::optional<TDateTime> (*align)(TDateTime, int64_t, bool)) {
    return Change(d, [&](TDateTime value) { return align(value, n, up); });
}

bool StepDiscret(double* d, const TTimeDiscret* s, bool back) {
    // A NULL step description fails before the value is read.
    return s && Change(d, [&](TDateTime value) { return StepByDiscret(value, DiscretOf(*s), back); });
}

bool MoveToFirstDay(double* d, std::optional<TDateTime> (*first)(TDateTime)) { return Change(d, first); }

double DateOrNaN(const std::optional<TDateTime>& value) { return value.value_or(kNoDate); }

// A calendar part of D, 0 outside the years 1..9999.
template <typename F>
uint16_t Part(double d, F part) {
    // A value that SplitDateTime cannot split gives 0, which no real year, month or day equals.
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    return f ? static_cast<uint16_t>(part(*f)) : 0;
}

// A text export over a routine that may have no text.
template <typename F>
int32_t DateText(F make, char* out, int32_t size) {
    return Guarded(-1, [&] {
        const std::optional<std::string> text = make();
        // A routine with no text is refused, giving -1 and the empty text where the buffer allows
        // it; a throw also gives -1 through Guarded.
        return text ? TextOut(*text, out, size) : TextRefused(out, size);
    });
}

}  // namespace

extern "C" {

// Unlike IncSeconds, this returns the new value itself, or NaN when there is none.
ORB_API double AddSeconds(int32_t n, double d) noexcept { return DateOrNaN(AddWholeSeconds(d, n)); }
ORB_API bool IncSeconds(double* d, int32_t n) noexcept { return Step(d, n, AddWholeSeconds); }
ORB_API bool IncDay(double* d, int32_t n) noexcept { return Step(d, n, AddDays); }
ORB_API bool IncMinute(double* d, int32_t n) noexcept { return Step(d, n, AddMinutes); }
ORB_API bool IncMonth(double* d, int32_t n) noexcept { return Step(d, n, AddMonths); }
// The count is widened to 64 bits before multiplying by 3, so a count near INT32_MAX cannot
// overflow; a quarter is stepped as three months.
ORB_API bool IncQuarter(double* d, int32_t n) noexcept { return Step(d, int64_t(n) * 3, AddMonths); }
ORB_API bool IncYear(double* d, int32_t n) noexcept { return Step(d, n, AddYears); }
ORB_API bool IncDiscret(double* d, const TTimeDiscret* s) noexcept { return StepDiscret(d, s, false); }
ORB_API bool DecDiscret(double* d, const TTimeDiscret* s) noexcept { return StepDiscret(d, s, true); }

ORB_API double CutTime(double d) noexcept { return DateOrNaN(WholeDays(d)); }
ORB_API double RoundDateTime(double d) noexcept { return DateOrNaN(RoundToSeconds(d)); }
ORB_API int64_t DateTimeToSeconds(double d) noexcept {
    // INT64_MIN stands for no result.
    return RoundedSeconds(d).value_or(std::numeric_limits<int64_t>::min());
}
// No range check: any double, NaN included, is scaled by the 86400 seconds of a day.
ORB_API double DateTimeToDoubleSeconds(double d) noexcept { return d * 86400.0; }

ORB_API bool SetFirstDayOfMonth(double* d) noexcept { return MoveToFirstDay(d, FirstDayOfMonth); }
ORB_API bool SetFirstDayOfPrevMonth(double* d) noexcept { return MoveToFirstDay(d, FirstDayOfPreviousMonth); }
ORB_API bool SetFirstDayOfFirstMonthOfQuarter(double* d) noexcept { return MoveToFirstDay(d, FirstDayOfQuarter); }
ORB_API bool SetFirstDayOfYear(double* d) noexcept { return MoveToFirstDay(d, FirstDayOfYear); }

ORB_API uint16_t GetYear(double d) noexcept {
    return Part(d, [](const TDateTimeFields& f) { return f.Year; });
}
ORB_API uint16_t GetMonth(double d) noexcept {
    return Part(d, [](const TDateTimeFields& f) { return f.Month; });
}
// Another name for GetMonth.
ORB_API uint16_t ExtractMonth(double d) noexcept { return GetMonth(d); }
ORB_API uint16_t GetQuarter(double d) noexcept {
    return Part(d, [](const TDateTimeFields& f) { return QuarterOfMonth(f.Month); });
}
ORB_API uint16_t GetDay(double d) noexcept {
    return Part(d, [](const TDateTimeFields& f) { return f.Day; });
}
ORB_API int32_t QuarterForMonth(int32_t m) noexcept { return QuarterOfMonth(m); }
ORB_API bool DateIsCorrect(uint16_t year, uint16_t month, uint16_t day) noexcept {
    return IsCorrectDate(year, month, day);
}
ORB_API bool TimeIsCorrect(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond) noexcept {
    return IsCorrectTime(hour, minute, second, millisecond);
}

ORB_API bool CorrectDateForSeconds(double* d, int32_t n, bool up) noexcept { return Align(d, n, up, AlignToSeconds); }
ORB_API bool CorrectDateForMinutes(double* d, int32_t n, bool up) noexcept { return Align(d, n, up, AlignToMinutes); }
ORB_API bool CorrectDateForDays(double* d, int32_t n, bool up) noexcept { return Align(d, n, up, AlignToDays); }
ORB_API bool CorrectDateForMonths(double* d, int32_t n, bool up) noexcept { return Align(d, n, up, AlignToMonths); }
ORB_API bool CorrectDateForQuarters(double* d, int32_t n, bool up) noexcept { return Align(d, n, up, AlignToQuarters); }
ORB_API bool CorrectDateForYears(double* d, int32_t n, bool up) noexcept { return Align(d, n, up, AlignToYears); }
ORB_API bool CorrectDateForDiscret(double* d, const TTimeDiscret* s, bool up) noexcept {
    return s && Change(d, [&](TDateTime value) { return AlignToDiscret(value, DiscretOf(*s), up); });
}

ORB_API bool DiscretsInInterval(const TTimeDiscret* s, double from, double to, int32_t* count) noexcept {
    // The core is called only when both pointers are given; *count is written only on success.
    const std::optional<int32_t> result = s && count ? CountDiscrets(DiscretOf(*s), from, to) : std::nullopt;
    if (result)
        *count = *result;
    return result.has_value();
}

ORB_API double DiscretToDateTime(const TTimeDiscret* s) noexcept {
    // A NULL step description gives NaN without calling the core.
    return s ? DateOrNaN(DiscretLength(DiscretOf(*s))) : kNoDate;
}

ORB_API bool BCDTOInt(uint8_t b, int32_t* value) noexcept {
    // A NULL value skips decoding, so false means either no place for the result or a byte that
    // BcdValue rejects.
    const std::optional<int> decoded = value ? BcdValue(b) : std::nullopt;
    if (decoded)
        *value = *decoded;
    return decoded.has_value();
}

ORB_API bool EncodeSixBytesDateTime(const uint8_t* bytes, int32_t count, int32_t pos, uint16_t* day, uint16_t* month,
                                    uint16_t* year, uint16_t* hour, uint16_t* minute, uint16_t* second) noexcept {
    // A NULL buffer is accepted only with count 0, so the view below never spans memory that is
    // not there.
    if ((!bytes && count != 0) || count < 0 || !day || !month || !year || !hour || !minute || !second)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    const std::optional<TSixByteFields> f = DecodeSixBytes(text, pos, CurrentCentury());
    if (!f)
        return false;
    // Each output pointer is paired with its decoded field. A field the decoder leaves empty
    // leaves the caller's variable as it was, while the call still returns true.
    const std::pair<const std::optional<int>&, uint16_t*> fields[] = {
        {f->Day, day}, {f->Month, month}, {f->Year, year}, {f->Hour, hour}, {f->Minute, minute}, {f->Second, second}};
    for (const auto& [field, out] : fields)
        if (field)
            *out = static_cast<uint16_t>(*field);
    return true;
}

ORB_API bool SixBytesToDateTime(const uint8_t* bytes, int32_t count, int32_t pos, int32_t len, double* value) noexcept {
    // Same buffer rule as EncodeSixBytesDateTime; *value is written only when the decoding gives a
    // date-time.
    if ((!bytes && count != 0) || count < 0 || !value)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    const std::optional<TDateTime> result = SixBytesDateTime(text, pos, len, CurrentCentury());
    if (result)
        *value = *result;
    return result.has_value();
}

ORB_API bool StringToDateTime(const char* s, double* value) noexcept {
    return Guarded(false, [&] {
        // The text is read only when there is a place for the result; the compact text reader
        // works on characters, not bytes.
        const std::optional<std::u32string> text = value ? CharactersIn(s) : std::nullopt;
        const std::optional<TDateTime> result = text ? CompactTextDateTime(*text, CurrentCentury()) : std::nullopt;
        if (result)
            *value = *result;
        return result.has_value();
    });
}

ORB_API bool ItIsTimeout(int32_t seconds, double start) noexcept {
    // The start is compared with the local clock's now, encoded as the other exports' date-times
    // are.
    return SecondsPassed(seconds, start, EncodeDateTime(NowFields()));
}

ORB_API int32_t DateTimeToStrWithMilliSec(double d, char* text, int32_t size) noexcept {
    return DateText([&] { return TimeWithMillisecondsText(d); }, text, size);
}
ORB_API int32_t DatePeriodToText(double d, char* text, int32_t size) noexcept {
    return DateText([&] { return DayCountText(d); }, text, size);
}
ORB_API int32_t DateTimeToText(double d, bool asPeriod, char* text, int32_t size) noexcept {
    return DateText([&] { return LongDateTimeText(d, asPeriod); }, text, size);
}

}  // extern "C"
