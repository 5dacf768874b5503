#include "LightingTestSupport.h"
#include "SunRiseTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

int CutToMinutes(double hours) { return static_cast<int>(hours * 60); }

TEST(SunRiseTime, JulianDates) {
    struct Case {
        int year, month;
        double day, julianDate;
    };
    const Case cases[] = {
        {2000, 1, 1.0, 2451544.5},   {2000, 1, 1.5, 2451545.0},
        {2024, 3, 21.0, 2460390.5},  {2023, 2, 31.0, 2460006.5},  // counts on to 3 March
        {2023, 3, 3.0, 2460006.5},   {2024, 2, 30.0, 2460370.5},  // 1 March of a leap year
        {1583, 1, 1.0, 2299238.5},                                // Gregorian
        {1582, 12, 22.0, 2299238.5},                              // the same day, Julian calendar
        {1582, 1, 1.0, 2298883.5},   {1582, 10, 5.0, 2299160.5},
    };
    for (const auto& c : cases) {
        double fraction = 0;
        const double whole = TSunRiseTime::CalendarToJulianDay(c.year, c.month, c.day, fraction);
        EXPECT_EQ(whole + fraction, c.julianDate) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_GE(fraction, 0.0);
        EXPECT_LT(fraction, 1.0);
    }
}

TEST(SunRiseTime, EventFractionWithinTheHour) {
    struct Case {
        const char* what;
        double v0, v1, v2;
        std::optional<double> want;
    };
    const Case cases[] = {
        {"straight line rising", -1, 0, 1, 0.5},
        {"straight line setting", 0.3, 0.0, -0.3, 0.5},
        {"straight line, late crossing", -3, -1, 1, 0.75},
        // -2x^2 + 3.5x - 1: roots 0.36 and 1.39
        {"curve: root inside the hour", -1, 0.25, 0.5, (3.5 - std::sqrt(4.25)) / 4},
        // -2x^2 + 0.5x + 0.5: roots -0.39 and 0.64
        {"curve: the other root when the first lies outside", 0.5, 0.25, -1, (0.5 + std::sqrt(4.25)) / 4},
        {"curve that never reaches zero", 1, 0.2, 1, std::nullopt},
        {"flat", 0, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto e = HourEventFraction(c.v0, c.v1, c.v2);
        ASSERT_EQ(e.has_value(), c.want.has_value()) << c.what;
        if (e) {
            EXPECT_TRUE(std::isfinite(*e)) << c.what;
            EXPECT_NEAR(*e, *c.want, 1e-12) << c.what;
        }
    }
}

TEST(SunRiseTime, WorkedDays) {
    struct Case {
        const char* what;
        int latitude, month, day;
        double rise, set, twilight;   // hours
        int riseMinutes, setMinutes;  // cut to whole minutes
        int year = 2024;
    };
    const Case cases[] = {
        {"equinox at 56 N", 56, 3, 21, 5.983, 18.287, 0.618, 5 * 60 + 58, 18 * 60 + 17, 2024},
        // 90 - 62 - 6 = 22 degrees, below the declination of 23.4: the
        // Sun never sinks to the twilight depression.
        {"white night at 62 N", 62, 6, 22, 2.172, 21.914, 0.0, 2 * 60 + 10, 21 * 60 + 54, 2024},
        // 90 - 61 - 6 = 23 degrees, a hair above the declination at the
        // start of the night's hour: still a white night.
        {"first white night at 61 N", 61, 6, 9, 2.479, 21.530, 0.0, 2 * 60 + 28, 21 * 60 + 31, 2025},
    };
    for (const auto& c : cases) {
        TSunRiseTime sun;
        const TSunTimes t = sun.CalcSunTimes(c.latitude, 0, c.month, 0, c.day, c.year, 6);
        EXPECT_NEAR(t.Rise, c.rise, 0.0005) << c.what;
        EXPECT_NEAR(t.Set, c.set, 0.0005) << c.what;
        EXPECT_NEAR(t.TwilightHours, c.twilight, 0.0005) << c.what;
        EXPECT_EQ(CutToMinutes(t.Rise), c.riseMinutes) << c.what;
        EXPECT_EQ(CutToMinutes(t.Set), c.setMinutes) << c.what;
        EXPECT_FALSE(t.NoSunrise || t.NoSunset || t.UpAllDay || t.DownAllDay) << c.what;
    }
}

TEST(SunRiseTime, TwilightZeroIsTheShortStepBelowTheHorizon) {
    TSunRiseTime sun;
    const TSunTimes t = sun.CalcSunTimes(56, 0, 3, 0, 21, 2024, 0);
    // 0.85 degrees at about 8.4 degrees an hour of altitude change.
    EXPECT_GT(t.TwilightHours, 0.05);
    EXPECT_LT(t.TwilightHours, 0.15);
}

TEST(SunRiseTime, PolarDayAndNightKeepTheLastTimesFound) {
    TSunRiseTime sun;
    const TSunTimes before = sun.CalcSunTimes(70, 0, 5, 0, 1, 2024, 6);
    ASSERT_FALSE(before.NoSunrise || before.NoSunset || before.UpAllDay || before.DownAllDay);

    const TSunTimes summer = sun.CalcSunTimes(70, 0, 6, 0, 21, 2024, 6);
    EXPECT_TRUE(summer.UpAllDay);
    EXPECT_FALSE(summer.DownAllDay || summer.NoSunrise || summer.NoSunset);
    EXPECT_EQ(summer.Rise, before.Rise);
    EXPECT_EQ(summer.Set, before.Set);

    const TSunTimes winter = sun.CalcSunTimes(70, 0, 12, 0, 21, 2024, 6);
    EXPECT_TRUE(winter.DownAllDay);
    EXPECT_FALSE(winter.UpAllDay || winter.NoSunrise || winter.NoSunset);
}

TEST(SunRiseTime, ADayWithOneEventKeepsTheOtherFromAnEarlierDay) {
    // Next to polar day at 70 N the Sun sets once close to midnight without
    // rising on the same day (and the other way round).
    struct Seen {
        bool noSunrise = false;
        bool noSunset = false;
    } seen;
    TSunRiseTime sun;
    TSunTimes previous = sun.CalcSunTimes(70, 0, 1, 0, 1, 2024, 6);
    for (int month = 1; month <= 12; ++month) {
        for (int day = month == 1 ? 2 : 1; day <= 31; ++day) {
            const TSunTimes t = sun.CalcSunTimes(70, 0, month, 0, day, 2024, 6);
            if (t.NoSunrise || t.NoSunset) {
                EXPECT_NE(t.NoSunrise, t.NoSunset);
                EXPECT_FALSE(t.UpAllDay || t.DownAllDay);
            }
            if (t.NoSunrise) {
                seen.noSunrise = true;
                EXPECT_EQ(t.Rise, previous.Rise) << month << "-" << day << ": the rise of an earlier day";
                EXPECT_NE(t.Set, previous.Set) << month << "-" << day;
            }
            if (t.NoSunset) {
                seen.noSunset = true;
                EXPECT_EQ(t.Set, previous.Set) << month << "-" << day << ": the set of an earlier day";
                EXPECT_NE(t.Rise, previous.Rise) << month << "-" << day;
            }
            previous = t;
        }
    }
    EXPECT_TRUE(seen.noSunrise);
    EXPECT_TRUE(seen.noSunset);
}

TEST(SunRiseTime, DaysPastTheMonthEndCountOn) {
    TSunRiseTime a, b;
    const TSunTimes feb31 = a.CalcSunTimes(56, 0, 2, 0, 31, 2023, 6);
    const TSunTimes mar3 = b.CalcSunTimes(56, 0, 3, 0, 3, 2023, 6);
    EXPECT_EQ(feb31.Rise, mar3.Rise);
    EXPECT_EQ(feb31.Set, mar3.Set);
    EXPECT_EQ(feb31.TwilightHours, mar3.TwilightHours);
}

TEST(SunRiseTime, ZoneAndLongitudeShiftTheResults) {
    // East by 15 degrees and one zone ahead: the same clock times within
    // the day's small drift.
    TSunRiseTime greenwich, east;
    const TSunTimes a = greenwich.CalcSunTimes(50, 0, 9, 0, 10, 2024, 6);
    const TSunTimes b = east.CalcSunTimes(50, 1, 9, 15, 10, 2024, 6);
    EXPECT_NEAR(a.Rise, b.Rise, 0.01);
    EXPECT_NEAR(a.Set, b.Set, 0.01);
}

// Against suncalc 2 for every day of 2024 at latitudes from 35 S to 70 N.
// Event times differ by a fraction of a minute up to 60 N; near the edges
// of polar day and night the hourly quadratic is coarser and the two
// methods may disagree about the one day on which the last event happens.
TEST(SunRiseTime, AgreesWithTheReferenceOverAYear) {
    const auto rows = ReadReferenceCsv("sun.csv");
    ASSERT_GT(rows.size(), 3000u);

    std::map<int, std::vector<std::vector<std::string>>> byLatitude;
    for (const auto& row : rows)
        byLatitude[std::stoi(row[0])].push_back(row);

    for (const auto& [latitude, days] : byLatitude) {
        const double tolerance = latitude <= 60 ? 0.25 : 3.0;
        TSunRiseTime sun;
        auto polar = [&](size_t i) { return i < days.size() && !days[i][5].empty(); };
        for (size_t i = 0; i < days.size(); ++i) {
            const auto& row = days[i];
            const int month = std::stoi(row[1]);
            const int day = std::stoi(row[2]);
            const TSunTimes t = sun.CalcSunTimes(latitude, 0, month, 0, day, 2024, 6);
            const auto rise = ReferenceMinutes(row[3]);
            const auto set = ReferenceMinutes(row[4]);
            const bool noEvent = t.UpAllDay || t.DownAllDay;
            const bool ourRise = !noEvent && !t.NoSunrise;
            const bool ourSet = !noEvent && !t.NoSunset;
            const std::string where = std::to_string(latitude) + " " + row[1] + "-" + row[2];

            const bool nextToPolar = polar(i) != polar(i - 1) || polar(i) != polar(i + 1);
            if (ourRise != rise.has_value() || ourSet != set.has_value()) {
                EXPECT_TRUE(nextToPolar && latitude > 60) << where << ": events differ";
                continue;
            }
            if (!row[5].empty()) {
                EXPECT_EQ(t.UpAllDay, row[5] == "U") << where;
            }
            // The half minute added for rounding is taken off again.
            if (rise) {
                EXPECT_NEAR(t.Rise * 60 - 0.5, *rise, tolerance) << where << " rise";
            }
            if (set) {
                EXPECT_NEAR(t.Set * 60 - 0.5, *set, tolerance) << where << " set";
            }
        }
    }
}

}  // namespace
