// What the exports cannot be given from outside: tick timers on a counter
// near its wrap, the century and "now" handed in, zone records made by hand
// and the records the zone data gives. The calendar arithmetic itself is
// checked through the exports against a Python second implementation.
#include "TimeZoneRecord.h"
#include "core/DateSteps.h"
#include "core/TickTimers.h"
#include "core/ZoneTime.h"

#include <gtest/gtest.h>

namespace {

using namespace orb;

TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // Builds a TDateTime from calendar fields with the millisecond at zero.
    return EncodeDateTime({year, month, day, hour, minute, second, 0});
}

TEST(TickTimer, CountsAcrossTheWrapWhenReadOncePerPeriod) {
    TTickTimerState timer;
    // The start is 296 ticks below 2^32. The reading of 704 is below the last one, so it counts as
    // one wrap: 296 + 704 = 1000.
    StartTickTimer(timer, 4294967000u);
    EXPECT_EQ(ReadTickTimer(timer, 4294967200u), 200);
    EXPECT_EQ(ReadTickTimer(timer, 704u), 1000);
    EXPECT_EQ(timer.Wraps, 1);
    // Within the same wrapped period the counter climbed back to its start value, which is exactly
    // 2^32 ticks after the start.
    EXPECT_EQ(ReadTickTimer(timer, 4294967000u), 4294967296LL);
}

TEST(TickTimer, LosesAPeriodItWasNotReadIn) {
    TTickTimerState timer;
    StartTickTimer(timer, 1000u);
    // Two wraps between readings look like one decrease.
    EXPECT_EQ(ReadTickTimer(timer, 500u), 4294967296LL - 500);
}

TEST(TickTimer, TimeoutAtTheWholeSecond) {
    TTickTimerState timer;
    StartTickTimer(timer, 10u);
    // A limit of zero seconds is reached at once. Two seconds are 2000 ticks, so 2009 - 10 = 1999
    // is short and 2010 reaches it.
    EXPECT_TRUE(TickTimerReached(timer, 0, 10u));
    EXPECT_FALSE(TickTimerReached(timer, 2, 2009u));
    EXPECT_TRUE(TickTimerReached(timer, 2, 2010u));
}

TEST(TickTimer, WaitReadsUntilTheTimeHasPassed) {
    uint32_t now = 100;
    int readings = 0;
    WaitOnTicks(5, [&] {
        ++readings;
        return now++;
    });
    EXPECT_EQ(now, 106u);  // the start, then readings at 1 .. 5 ms
    EXPECT_EQ(readings, 6);
    // A negative wait returns without reading the counter at all.
    WaitOnTicks(-3, [&] {
        ++readings;
        return now;
    });
    EXPECT_EQ(readings, 6);  // not even a start
}

TEST(CenturyHandedIn, CompletesTwoDigitYears) {
    // The century handed in is added to the two-digit year: 24 becomes 1924 or 2124.
    EXPECT_EQ(CompactTextDateTime(U"240531", 1900), At(1924, 5, 31));
    EXPECT_EQ(CompactTextDateTime(U"240531", 2100), At(2124, 5, 31));
    EXPECT_EQ(SixBytesDateTime(std::string_view("\x13\x45\x00\x31\x12\x24", 6), 0, 6, 2000), At(2024, 12, 31, 13, 45));
    // 29 February of year 00 is a date in 2000, not in 1900.
    EXPECT_TRUE(CompactTextDateTime(U"000229", 2000).has_value());
    // 1900 is not a leap year, so 29 February 1900 gives no date.
    EXPECT_FALSE(CompactTextDateTime(U"000229", 1900).has_value());
}

TEST(NowHandedIn, TimeoutIsSecondsOfTheRealScale) {
    // Times are in days, so one second is 1/86400. A limit of zero or below counts as passed at
    // once.
    const TDateTime start = At(2024, 5, 1, 10);
    EXPECT_TRUE(SecondsPassed(0, start, start));
    EXPECT_FALSE(SecondsPassed(60, start, start + 59.0 / 86400));
    EXPECT_TRUE(SecondsPassed(60, start, start + 61.0 / 86400));
    EXPECT_TRUE(SecondsPassed(-5, start, start));
}

// The fields are month, weekday with 0 for Sunday, occurrence with 5 for the last one, and the
// time of day in milliseconds.
constexpr TZoneTransition kLastSundayOfMarch{3, 0, 5, 2 * 3600000};
constexpr TZoneTransition kLastSundayOfOctober{10, 0, 5, 3 * 3600000};
constexpr TZoneTransition kFirstSundayOfOctober{10, 0, 1, 2 * 3600000};
constexpr TZoneTransition kFirstSundayOfApril{4, 0, 1, 3 * 3600000};

TEST(ZoneRules, ChangeDays) {
    struct Case {
        int year;
        TZoneTransition rule;
        TDateTime expected;
    } cases[] = {
        {2024, kLastSundayOfMarch, At(2024, 3, 31, 2)},
        {2025, kLastSundayOfMarch, At(2025, 3, 30, 2)},
        {2026, kFirstSundayOfOctober, At(2026, 10, 4, 2)},
        {2024, {2, 4, 5, 0}, At(2024, 2, 29)},  // the fifth Thursday of a leap February
        {2023, {2, 4, 5, 0}, At(2023, 2, 23)},  // ... is the last one otherwise
        {2024, {3, 0, 2, 0}, At(2024, 3, 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeDate(c.year, c.rule), c.expected) << c.year << " month " << c.rule.Month;
    // An empty rule, with month 0, gives no date.
    EXPECT_FALSE(ChangeDate(2024, {}).has_value());
}

TEST(ZoneRules, DaylightPeriodNorthAndSouth) {
    // The fields are standard offset in seconds, daylight bias in minutes, daylight start and
    // standard start. South starts daylight in October and ends it in April, so its daylight
    // period spans the new year.
    const TTimeZoneRecord north{3600, -60, kLastSundayOfMarch, kLastSundayOfOctober};
    const TTimeZoneRecord south{36000, -60, kFirstSundayOfOctober, kFirstSundayOfApril};
    const TTimeZoneRecord none{32400, 0, {}, {}};
    struct Case {
        TDateTime at;
        int north, south;
    } cases[] = {
        {At(2024, 1, 1), 0, 1},      {At(2024, 7, 1), 1, 0},
        {At(2024, 12, 1), 0, 1},     {At(2024, 3, 31, 1, 59, 59), 0, 1},
        {At(2024, 3, 31, 2), 1, 1},  {At(2024, 10, 27, 2, 59, 59), 1, 1},
        {At(2024, 10, 27, 3), 0, 1}, {At(2024, 4, 7, 2, 59, 59), 1, 1},
        {At(2024, 4, 7, 3), 1, 0},   {At(2024, 10, 6, 2), 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoneOfDateTime(c.at, north), c.north) << c.at;
        EXPECT_EQ(ZoneOfDateTime(c.at, south), c.south) << c.at;
        EXPECT_EQ(ZoneOfDateTime(c.at, none), 0) << c.at;
    }
}

TEST(ZoneRules, MovingBetweenZones) {
    const TTimeZoneRecord north{3600, -60, kLastSundayOfMarch, kLastSundayOfOctober};
    const TTimeZoneRecord none{32400, 0, {}, {}};
    // With north, every result lands on a whole hour, even for equal zones, so the extra 0.7 s is
    // dropped. Moving between 0 and 1 shifts by the one hour of the -60 bias, one way or the
    // other.
    const TDateTime noon = At(2024, 7, 1, 12) + 0.7 / 86400;
    EXPECT_EQ(MoveBetweenZones(1, 0, noon, north), At(2024, 7, 1, 13));
    EXPECT_EQ(MoveBetweenZones(0, 1, noon, north), At(2024, 7, 1, 11));
    EXPECT_EQ(MoveBetweenZones(1, 1, noon, north), At(2024, 7, 1, 12));
    // With no daylight rule and no bias, the value comes back unchanged, the 0.7 s included.
    EXPECT_EQ(MoveBetweenZones(0, 1, noon, none), noon);
    // Far zone numbers are counted in 64 bits and leave D when they leave the years.
    EXPECT_EQ(MoveBetweenZones(INT32_MIN, INT32_MAX, noon, north), noon);
}

TEST(ZoneRecord, FromTheZoneData) {
    struct Case {
        const char* zone;
        int standardOffset, bias;
        TZoneTransition daylight, standard;
    } cases[] = {
        {"Europe/Berlin", 3600, -60, {3, 0, 5, 2 * 3600000}, {10, 0, 5, 3 * 3600000}},
        // Its data calls the winter time the exception; the record does not.
        {"Europe/Dublin", 0, -60, {3, 0, 5, 1 * 3600000}, {10, 0, 5, 2 * 3600000}},
        {"America/New_York", -5 * 3600, -60, {3, 0, 2, 2 * 3600000}, {11, 0, 1, 2 * 3600000}},
        {"Australia/Lord_Howe", 37800, -30, {10, 0, 1, 2 * 3600000}, {4, 0, 1, 2 * 3600000}},
        {"Asia/Tokyo", 9 * 3600, 0, {}, {}},
        {"UTC", 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // The record is taken for the year 2025. Zones with no daylight time give empty
        // transitions and a zero bias.
        const TTimeZoneRecord record = TimeZoneRecord(QTimeZone(c.zone), 2025);
        EXPECT_EQ(record.StandardOffsetSeconds, c.standardOffset);
        EXPECT_EQ(record.DaylightBiasMinutes, c.bias);
        for (const auto& [got, expected] :
             {std::pair(record.DaylightStart, c.daylight), std::pair(record.StandardStart, c.standard)}) {
            EXPECT_EQ(got.Month, expected.Month);
            EXPECT_EQ(got.DayOfWeek, expected.DayOfWeek);
            EXPECT_EQ(got.Occurrence, expected.Occurrence);
            EXPECT_EQ(got.TimeOfDayMs, expected.TimeOfDayMs);
        }
    }
}

}  // namespace
