// Date-times, time steps and device bytes from a caller are any values: every
// step, alignment, count, length and decode export with what the input says.
// A refused call leaves its results exactly as they were; an accepted one
// gives a date-time of the years 1 to 9999 (or leaves D, where the step
// changes nothing); nothing reads past the bytes given.
#include "OrbFuzzSupport.h"

#include <cmath>
#include <cstring>

namespace {

// A date-time: mostly a real one of the years 1..9999, now and then any bits.
double DateTime(TFuzzInput& in) {
    const uint8_t how = in.Byte();
    if (how < 32)
        return in.Double();
    const double day = static_cast<double>(in.Int() % 2958466);
    return day + static_cast<double>(static_cast<uint32_t>(in.Int()) % 86400000u) / 86400000.0;
}

// A count or position: mostly small ones around 0, now and then an edge
// (INT32_MIN, INT32_MAX ...) or any 32-bit number.
int32_t Number(TFuzzInput& in) {
    const uint8_t how = in.Byte();
    if (how < 160)
        return static_cast<int32_t>(in.Byte()) - 128;
    return how < 208 ? in.Small() : in.Int();
}

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool IsDate(double d) { return GetYear(d) != 0; }

// A changing export: refused, D as it was; accepted, a date or D unchanged.
void CheckChange(bool ok, double before, double after, bool mayKeep) {
    if (!ok)
        Require(Same(before, after));
    else
        Require(IsDate(after) || (mayKeep && Same(before, after)));
}

void StepAndAlign(TFuzzInput& in) {
    const double start = DateTime(in);
    const int32_t n = Number(in);
    const bool up = in.Byte() & 1;
    bool (*const steps[])(double*, int32_t) = {IncSeconds, IncDay, IncMinute, IncMonth, IncQuarter, IncYear};
    bool (*const aligns[])(double*, int32_t, bool) = {CorrectDateForSeconds,  CorrectDateForMinutes,
                                                      CorrectDateForDays,     CorrectDateForMonths,
                                                      CorrectDateForQuarters, CorrectDateForYears};
    for (auto step : steps) {
        double d = start;
        CheckChange(step(&d, n), start, d, false);
    }
    for (auto align : aligns) {
        double d = start;
        CheckChange(align(&d, n, up), start, d, false);
    }
    bool (*const firsts[])(double*) = {SetFirstDayOfMonth, SetFirstDayOfPrevMonth, SetFirstDayOfFirstMonthOfQuarter,
                                       SetFirstDayOfYear};
    for (auto first : firsts) {
        double d = start;
        CheckChange(first(&d), start, d, false);
    }
    const double added = AddSeconds(n, start);
    Require(std::isnan(added) || IsDate(added));
    const double rounded = RoundDateTime(start);
    Require(std::isnan(rounded) || IsDate(rounded));
    Require(IsDate(start) == (GetMonth(start) >= 1 && GetQuarter(start) >= 1 && GetDay(start) >= 1));
    (void)DateTimeToSeconds(start);
    (void)QuarterForMonth(n);
}

void Discrets(TFuzzInput& in) {
    const TTimeDiscret step{static_cast<uint8_t>(in.Byte() % 12), Number(in), static_cast<uint8_t>(in.Byte() < 32)};
    const double start = DateTime(in);
    const double other = DateTime(in);
    const bool up = in.Byte() & 1;
    for (auto move : {IncDiscret, DecDiscret}) {
        double d = start;
        CheckChange(move(&d, &step), start, d, true);
    }
    double d = start;
    CheckChange(CorrectDateForDiscret(&d, &step, up), start, d, true);
    int32_t count = 0x5A5A5A5A;
    if (!DiscretsInInterval(&step, start, other, &count))
        Require(count == 0x5A5A5A5A);
    const double length = DiscretToDateTime(&step);
    Require(std::isnan(length) || IsDate(length));
}

void Decode(TFuzzInput& in) {
    const int32_t pos = Number(in);
    const int32_t len = Number(in);
    const std::string rest = in.Rest();
    // The bytes on the heap at their exact size, so a read past them is seen.
    std::vector<uint8_t> bytes(rest.begin(), rest.end());
    const uint8_t* data = bytes.empty() ? nullptr : bytes.data();
    const auto count = static_cast<int32_t>(bytes.size());
    double value = 7.5;
    if (!SixBytesToDateTime(data, count, pos, len, &value))
        Require(value == 7.5);
    uint16_t f[6] = {0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF};
    if (!EncodeSixBytesDateTime(data, count, pos, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]))
        for (uint16_t field : f)
            Require(field == 0xBEEF);
    for (uint8_t b : bytes) {
        int32_t digit = -1;
        Require(BCDTOInt(b, &digit) == ((b >> 4) <= 9 && (b & 15) <= 9));
    }
    value = 7.5;
    if (!StringToDateTime(rest.c_str(), &value))
        Require(value == 7.5);
    else
        Require(value == -1.0 || IsDate(value));
}

void Texts(TFuzzInput& in) {
    const double d = DateTime(in);
    const int32_t size = in.Small();
    TCanaryBuffer a(size), b(size), c(size);
    CheckTextResult(DateTimeToStrWithMilliSec(d, a.Data(), a.Size()), a);
    CheckTextResult(DatePeriodToText(d, b.Data(), b.Size()), b);
    CheckTextResult(DateTimeToText(d, in.Byte() & 1, c.Data(), c.Size()), c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    switch (in.Byte() % 4) {
    case 0: StepAndAlign(in); break;
    case 1: Discrets(in); break;
    case 2: Texts(in); break;
    default: Decode(in);
    }
    return 0;
}
