/*
 * Checks the year-schedule generator end to end. Each test starts from one base place, may move
 * economy bars or change fields, runs GenerateYearSchedule and reads single day slots back as
 * text. Each point in that text reads "HH:MM mask level", with the mask in hex. By the cases
 * below, E0 has all three contactors on and 00 has none; 60 is KM2 and KM3, 40 only KM2 and 20
 * only KM3. Further tests cover summer time, white nights, polar days, points moved across
 * midnight and across the year's ends, refused inputs, and agreement with reference times at three
 * places.
 */
#include "LightingTestSupport.h"
#include "ScheduleGenerator.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The inputs of the first worked case: 56 N 37 E, zone 3, twilight 3,
// precision 1, no minimum working time, no summer time, KM1..KM3 on.
TGeneratorInputs BaseInputs() {
    TGeneratorInputs inputs;
    inputs.Latitude = 56;
    inputs.Longitude = 37;
    inputs.TimeZone = 3;
    inputs.Twilight = 3;
    inputs.Precision = 1;
    inputs.MinimumWorkHours = 0;
    // 2024 is a leap year, so the summer-time test walks 366 days.
    inputs.Year = 2024;
    return inputs;
}

// Records a failure but still returns, with an empty schedule when the generator refused, so one
// bad case in a table does not stop the others.
TGeneratedSchedule Generate(const TGeneratorInputs& inputs) {
    TGeneratorResult result = GenerateYearSchedule(inputs);
    EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_TRUE(result.Schedule.has_value());
    return result.Schedule ? std::move(*result.Schedule) : TGeneratedSchedule{};
}

// month1 counts from 1 while SlotIndex takes the month from 0: DayOf(s, 3, 21) reads SlotIndex(2,
// 21).
const TAsunoDay& DayOf(const TGeneratedSchedule& schedule, int month1, int day) {
    return schedule.Days.Items(TAsunoDayList::SlotIndex(month1 - 1, day));
}

// Bar positions are half-hour steps from 18:00: 0 is 18:00, 8 is 22:00, 10 is 23:00, 12 is 00:00,
// 16 is 02:00 and 22 is 05:00. The second bar of the pair (first + 1) is moved first, so the first
// bar is checked against its partner's final place; the model tests show a first bar moved past
// its partner snapping back onto it. Both moves get the same level.
void SetPair(TEconomyEvents& events, int first, int firstPosition, int secondPosition, uint8_t level = 0) {
    MoveEconomyBar(events, first + 1, secondPosition, level);
    MoveEconomyBar(events, first, firstPosition, level);
}

TEST(ScheduleGenerator, WorkedDaysOf21March) {
    struct Case {
        const char* what;
        std::function<void(TGeneratorInputs&)> change;
        std::string want;
    };
    // Each want is the whole of 21 March. Precision 15 cuts 19:04 down to 19:00, while 06:15 is
    // already a multiple of 15. Without twilight the switch-off moves 15 minutes later and the
    // switch-on 15 minutes earlier. With a minimum working time of 2 h, the 05:00 switch-on, which
    // would run only until 06:15, is left out.
    const Case cases[] = {
        {"twilight 3, precision 1", [](TGeneratorInputs&) {}, "06:15 00 0, 19:04 E0 0"},
        {"precision 15", [](TGeneratorInputs& in) { in.Precision = 15; }, "06:15 00 0, 19:00 E0 0"},
        {"no twilight", [](TGeneratorInputs& in) { in.Twilight = 0; }, "06:30 00 0, 18:49 E0 0"},
        {"KM1 and KM2 off from 23:00 to 05:00",
         [](TGeneratorInputs& in) {
             // KM1Off and KM2Off go to 10 (23:00) and their switch-ons to 22 (05:00), so 23:00
             // leaves only KM3 (20) and 05:00 brings all three back (E0).
             SetPair(in.EconomyEvents, KM1Off, 10, 22);
             SetPair(in.EconomyEvents, KM2Off, 10, 22);
         },
         "05:00 E0 0, 06:15 00 0, 19:04 E0 0, 23:00 20 0"},
        {"with a dimmer window 22:00 to 02:00 at level 2",
         [](TGeneratorInputs& in) {
             SetPair(in.EconomyEvents, KM1Off, 10, 22);
             SetPair(in.EconomyEvents, KM2Off, 10, 22);
             // The window 22:00..02:00 at level 2 adds a 22:00 point and a 02:00 point where the
             // level drops back to 0, and the 23:00 point inside the window takes level 2 as well.
             SetPair(in.EconomyEvents, DimmerStart, 8, 16, 2);
             in.Dimmer = true;
         },
         "02:00 20 0, 05:00 E0 0, 06:15 00 0, 19:04 E0 0, 22:00 E0 2, 23:00 20 2"},
        {"minimum working time 2 h keeps the lamps on in the morning",
         [](TGeneratorInputs& in) {
             SetPair(in.EconomyEvents, KM1Off, 10, 22);
             SetPair(in.EconomyEvents, KM2Off, 10, 22);
             in.MinimumWorkHours = 2;
         },
         "06:15 00 0, 19:04 E0 0, 23:00 20 0"},
        {"KM1 out from 18:00: the switch-on leaves it off",
         [](TGeneratorInputs& in) { SetPair(in.EconomyEvents, KM1Off, 0, 22); }, "05:00 E0 0, 06:15 00 0, 19:04 60 0"},
        {"all contactors out", [](TGeneratorInputs& in) { in.KM1 = in.KM2 = in.KM3 = false; }, "06:15 00 0"},
        {"all contactors out, dimmer window",
         [](TGeneratorInputs& in) {
             // With no contactor taking part, the dimmer points still appear with mask 00, and the
             // day has no evening switch-on point.
             in.KM1 = in.KM2 = in.KM3 = false;
             SetPair(in.EconomyEvents, DimmerStart, 8, 16, 2);
             in.Dimmer = true;
         },
         "02:00 00 0, 06:15 00 0, 22:00 00 2"},
        {"only KM2 takes part", [](TGeneratorInputs& in) { in.KM1 = in.KM3 = false; }, "06:15 00 0, 19:04 40 0"},
    };
    // Each case starts from fresh base inputs, so no change carries into the next case.
    for (const auto& c : cases) {
        TGeneratorInputs inputs = BaseInputs();
        c.change(inputs);
        EXPECT_EQ(DayText(DayOf(Generate(inputs), 3, 21)), c.want) << c.what;
    }
}

TEST(ScheduleGenerator, DimmerWindowSetsTheLevelsOfTheContactorEvents) {
    TGeneratorInputs inputs = BaseInputs();
    SetPair(inputs.EconomyEvents, KM1Off, 10, 22);
    SetPair(inputs.EconomyEvents, DimmerStart, 8, 16, 2);
    const TGeneratedSchedule schedule = Generate(inputs);
    EXPECT_EQ(schedule.EconomyEvents[KM1Off].Level, 2);  // 23:00 lies inside 22:00..02:00
    EXPECT_EQ(schedule.EconomyEvents[KM1On].Level, 0);   // 05:00 after its end
    EXPECT_EQ(schedule.EconomyEvents[KM3Off].Level, 2);  // an idle bar at 00:00 too
    // The dimmer pair is disabled in the result because inputs.Dimmer is left unset, while the
    // moved KM1 pair stays enabled.
    EXPECT_EQ(schedule.EconomyEvents[DimmerStart].Enabled, 0);
    EXPECT_EQ(schedule.EconomyEvents[KM1Off].Enabled, 1);
    // The dimmer does not take part: only the KM1 pair is merged.
    EXPECT_EQ(schedule.WorkEventCount, 2);
    // KM1 leaves at 23:00, giving 60, and that point carries level 2 although no 22:00 or 02:00
    // point is made.
    EXPECT_EQ(DayText(DayOf(schedule, 3, 21)), "05:00 E0 0, 06:15 00 0, 19:04 E0 0, 23:00 60 2");
}

TEST(ScheduleGenerator, WithoutEconomyOneSlotHoldsTheAllOnState) {
    TGeneratorInputs inputs = BaseInputs();
    inputs.KM2 = false;
    const TGeneratedSchedule schedule = Generate(inputs);
    // With KM2 left out and no bar moved, one work slot remains; 0xA0 is 0x80 | 0x20, the KM1 and
    // KM3 bits seen in the day texts.
    EXPECT_EQ(schedule.WorkEventCount, 1);
    EXPECT_EQ(schedule.WorkEvents[0].Mask, 0xA0);
}

TEST(ScheduleGenerator, SummerTimeFromTheLastSundayOfMarchToTheLastOfOctober) {
    TGeneratorInputs inputs = BaseInputs();
    const TGeneratedSchedule standard = Generate(inputs);
    inputs.SummerTime = true;
    const TGeneratedSchedule summer = Generate(inputs);
    const QDate first(2024, 3, 31), last(2024, 10, 26);
    for (QDate date(2024, 1, 1); date.year() == 2024; date = date.addDays(1)) {
        const TAsunoDay& a = DayOf(standard, date.month(), date.day());
        const TAsunoDay& b = DayOf(summer, date.month(), date.day());
        // Both schedules must hold exactly two points a day, so that index 0 pairs the switch-offs
        // and index 1 the switch-ons.
        ASSERT_EQ(a.Count(), 2);
        ASSERT_EQ(b.Count(), 2);
        // Dates from first through last inclusive must move by exactly 60 minutes, and every other
        // date by none.
        const int want = date >= first && date <= last ? 60 : 0;
        for (int i = 0; i < 2; ++i) {
            // The shift is in minutes, taken from the hour and minute differences: 07:15 against
            // 06:15 gives 60.
            const int shift =
                (b.Items(i).GetHour() - a.Items(i).GetHour()) * 60 + b.Items(i).GetMinute() - a.Items(i).GetMinute();
            EXPECT_EQ(shift, want) << date.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(ScheduleGenerator, WhiteNightsAt64North) {
    TGeneratorInputs inputs = BaseInputs();
    inputs.Latitude = 64;
    inputs.Twilight = 6;
    const TGeneratedSchedule schedule = Generate(inputs);
    // The 18 May switch-on at 23:59 gets its switch-off at 00:32 on 19 May, which has no switch-on
    // of its own; every slot from 20 May through June stays empty.
    EXPECT_EQ(DayText(DayOf(schedule, 5, 18)), "01:00 00 0, 23:59 E0 0");
    EXPECT_EQ(DayText(DayOf(schedule, 5, 19)), "00:32 00 0");
    for (int day = 20; day <= 31; ++day)
        EXPECT_EQ(DayOf(schedule, 5, day).Count(), 0) << "May " << day;
    for (int day = 1; day <= 30; ++day)
        EXPECT_EQ(DayOf(schedule, 6, day).Count(), 0) << "June " << day;
}

TEST(ScheduleGenerator, AWhiteNightMissedByAHairGetsNoTwilightEither) {
    // On 9 June 2025 at 61 N the Sun stays above 6 degrees below the horizon
    // although the declination test misses it: no stray switch-off on
    // 8 June, no switch-on before the switch-off on 10 June.
    TGeneratorInputs inputs = BaseInputs();
    inputs.Latitude = 61;
    inputs.Longitude = 34;
    inputs.Twilight = 6;
    inputs.Year = 2025;
    const TGeneratedSchedule schedule = Generate(inputs);
    // Both days hold a switch-on after midnight followed by its switch-off, 00:17 to 01:02 and
    // then 00:25 to 00:44, and 10 June holds none.
    EXPECT_EQ(DayText(DayOf(schedule, 6, 8)), "00:17 E0 0, 01:02 00 0");
    EXPECT_EQ(DayText(DayOf(schedule, 6, 9)), "00:25 E0 0, 00:44 00 0");
    EXPECT_EQ(DayOf(schedule, 6, 10).Count(), 0);
}

TEST(ScheduleGenerator, PolarDayAndNightHoldNoPoints) {
    TGeneratorInputs inputs = BaseInputs();
    inputs.Latitude = 70;
    const TGeneratedSchedule schedule = Generate(inputs);
    // At 70 N the two solstices and 1 January get empty slots, while 21 March still gets its two
    // points.
    EXPECT_EQ(DayOf(schedule, 6, 21).Count(), 0);
    EXPECT_EQ(DayOf(schedule, 12, 21).Count(), 0);
    EXPECT_EQ(DayOf(schedule, 1, 1).Count(), 0);
    EXPECT_EQ(DayOf(schedule, 3, 21).Count(), 2);
}

TEST(ScheduleGenerator, SwitchOnAfterMidnightGoesToTheNextDay) {
    TGeneratorInputs inputs = BaseInputs();
    inputs.Latitude = 60;
    inputs.Twilight = 6;
    inputs.SummerTime = true;
    // KM1 is out from 23:00 to 05:00, so a switch-on at 00:29 or 00:31 finds it out and carries
    // mask 60.
    SetPair(inputs.EconomyEvents, KM1Off, 10, 22);
    const TGeneratedSchedule schedule = Generate(inputs);
    // 10 June: off at 02:33 after the switch-on carried over from 9 June;
    // its own switch-on at 00:31 (KM1 already out for the night) opens
    // 11 June, and 10 June gets no evening economy points.
    EXPECT_EQ(DayText(DayOf(schedule, 6, 10)), "00:29 60 0, 02:33 00 0");
    EXPECT_EQ(DayText(DayOf(schedule, 6, 11)), "00:31 60 0, 02:31 00 0");
}

TEST(ScheduleGenerator, TheYearWrapsAtBothEnds) {
    // At the equator far east of its zone the switch-on of 31 December falls
    // after midnight and goes to 1 January (made first, so it comes last);
    // far west of it the switch-off of 1 January falls before midnight and
    // goes to 31 December (still empty then, so it comes first).
    struct Case {
        const char* what;
        int longitude, zone, month1, day;
        const char* want;
    };
    const Case cases[] = {
        {"east: 1 January", 120, 14, 1, 1, "12:00 00 0, 00:07 E0 0"},
        {"east: 31 December", 120, 14, 12, 31, "00:06 E0 0, 11:59 00 0"},
        {"west: 31 December", 180, 0, 12, 31, "18:00 00 0, 06:07 E0 0"},
        {"west: 1 January", 180, 0, 1, 1, "06:07 E0 0, 18:00 00 0"},
    };
    for (const auto& c : cases) {
        TGeneratorInputs inputs = BaseInputs();
        inputs.Latitude = 0;
        inputs.Longitude = c.longitude;
        inputs.TimeZone = c.zone;
        inputs.Twilight = 0;
        EXPECT_EQ(DayText(DayOf(Generate(inputs), c.month1, c.day)), c.want) << c.what;
    }
}

TEST(ScheduleGenerator, EveryDaySlotIsGeneratedImpossibleDatesIncluded) {
    const TGeneratedSchedule schedule = Generate(BaseInputs());
    // 372 is 12 months of 31 slots; 30 and 31 February are generated like real days.
    ASSERT_EQ(schedule.Days.Count(), 372);
    EXPECT_EQ(DayOf(schedule, 2, 30).Count(), 2);
    EXPECT_EQ(DayOf(schedule, 2, 31).Count(), 2);
    // SlotIndex(2, 21) is 21 March, whose sunrise and sunset, in hours from midnight, lie near 6
    // and 18.
    EXPECT_GT(schedule.SunRiseHours[TAsunoDayList::SlotIndex(2, 21)], 5.9);
    EXPECT_LT(schedule.SunSetHours[TAsunoDayList::SlotIndex(2, 21)], 18.3);
}

TEST(ScheduleGenerator, RefusesInputsOutOfRangeAndPlacesFarFromTheirZone) {
    struct Case {
        const char* what;
        std::function<void(TGeneratorInputs&)> change;
        const char* wantWords;
    };
    // Each value sits just past a bound: latitude -1 and 91, longitude 181, zone 15, twilight 19,
    // precision 0 and 61, and a minimum working time of 5. A refusal must leave no schedule and
    // name the field in its error.
    const Case cases[] = {
        {"latitude", [](TGeneratorInputs& in) { in.Latitude = 91; }, "Широта"},
        {"negative latitude", [](TGeneratorInputs& in) { in.Latitude = -1; }, "Широта"},
        {"longitude", [](TGeneratorInputs& in) { in.Longitude = 181; }, "Долгота"},
        {"time zone", [](TGeneratorInputs& in) { in.TimeZone = 15; }, "Часовой пояс"},
        {"twilight", [](TGeneratorInputs& in) { in.Twilight = 19; }, "Сумерки"},
        {"precision 0", [](TGeneratorInputs& in) { in.Precision = 0; }, "Точность"},
        {"precision 61", [](TGeneratorInputs& in) { in.Precision = 61; }, "Точность"},
        {"minimum working time", [](TGeneratorInputs& in) { in.MinimumWorkHours = 5; }, "время работы"},
        {"winter switch-off past midnight",
         [](TGeneratorInputs& in) {
             // At 66 N in winter, with longitude 0 put in zone 14, the switch-off would fall
             // outside its day; the generator refuses this rather than moving the point.
             in.Latitude = 66;
             in.Longitude = 0;
             in.TimeZone = 14;
             in.Twilight = 0;
         },
         "выходит за пределы суток"},
    };
    for (const auto& c : cases) {
        TGeneratorInputs inputs = BaseInputs();
        c.change(inputs);
        const TGeneratorResult result = GenerateYearSchedule(inputs);
        EXPECT_FALSE(result.Schedule.has_value()) << c.what;
        EXPECT_TRUE(result.Error.contains(QString::fromUtf8(c.wantWords)))
            << c.what << ": " << result.Error.toStdString();
    }
}

// The switch times of a whole year at three places against suncalc 2: the
// morning end and evening start of the twilight in local time, cut to the
// precision as the generator does. The generator moves Greenwich times to
// the place by 4 minutes a degree, which costs it up to about a minute.
TEST(ScheduleGenerator, SwitchTimesAgreeWithTheReferenceAtThreePlaces) {
    struct Place {
        const char* name;
        TGeneratorInputs inputs;
    };
    auto place = [](int latitude, int longitude, int zone, int twilight, int precision, bool summer) {
        TGeneratorInputs in = BaseInputs();
        in.Latitude = latitude;
        in.Longitude = longitude;
        in.TimeZone = zone;
        in.Twilight = twilight;
        in.Precision = precision;
        in.SummerTime = summer;
        in.Year = 2025;
        return in;
    };
    // Every schedule is built once, before the rows are read.
    const std::map<std::string, TGeneratedSchedule> schedules{
        {"moscow", Generate(place(56, 37, 3, 6, 1, true))},
        {"krasnodar", Generate(place(45, 39, 3, 0, 15, false))},
        {"novosibirsk", Generate(place(55, 82, 7, 3, 5, false))},
    };
    // Must match the precision passed to place for each name, since the bounds below are cut by
    // it.
    const std::map<std::string, int> precision{{"moscow", 1}, {"krasnodar", 15}, {"novosibirsk", 5}};

    const auto rows = ReadReferenceCsv("places.csv");
    // One row per day of 2025, a common year, for each place. The columns are the place name,
    // month, day, then the reference switch-off and switch-on.
    ASSERT_EQ(rows.size(), 3u * 365);
    constexpr double Slack = 1.5;  // minutes
    for (const auto& row : rows) {
        const TGeneratedSchedule& schedule = schedules.at(row[0]);
        const int p = precision.at(row[0]);
        const TAsunoDay& day = DayOf(schedule, std::stoi(row[1]), std::stoi(row[2]));
        const std::string where = row[0] + " " + row[1] + "-" + row[2];
        ASSERT_EQ(day.Count(), 2) << where;
        const int generated[2] = {day.Items(0).GetHour() * 60 + day.Items(0).GetMinute(),
                                  day.Items(1).GetHour() * 60 + day.Items(1).GetMinute()};
        // Each day must switch everything off first and switch all three contactors on second.
        EXPECT_EQ(day.Items(0).GetContactors(), 0) << where;
        EXPECT_EQ(day.Items(1).GetContactors(), 0xE0) << where;
        for (int i = 0; i < 2; ++i) {
            const double reference = *ReferenceMinutes(row[3 + i]);
            // The reference plus or minus Slack is truncated to whole minutes and cut down to a
            // multiple of the precision: a reference of 1144.3 with precision 15 gives low 1142 /
            // 15 * 15 = 1140 and high 1145 / 15 * 15 = 1140, so only 19:00 passes.
            const int low = static_cast<int>(reference - Slack) / p * p;
            const int high = static_cast<int>(reference + Slack) / p * p;
            EXPECT_GE(generated[i], low) << where << (i ? " on" : " off") << " reference " << reference;
            EXPECT_LE(generated[i], high) << where << (i ? " on" : " off") << " reference " << reference;
        }
    }
}

}  // namespace
