// The burn-hour totals and the year chart: the worked examples, and every
// kind of schedule against an independent reading in Python that also looks
// at the drawn image.
#include "ExternalTool.h"
#include "ScheduleGenerator.h"
#include "TestFiles.h"
#include "WidgetApplication.h"
#include "asuno/AsunoWire.h"
#include "lighting/YearChartImage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Every slot of the year holds these points (hour, minute, contactors, level).
TAsunoDayList EveryDay(const std::vector<TAsunoSwitch>& points) {
    TAsunoDayList days;
    // Fill runs first so that Count gives the slots to walk. Each slot then gets the points
    // through Add in the order of the vector, and the out-of-order row below relies on that order
    // being kept, since its totals come out negative.
    days.Fill();
    for (int slot = 0; slot < days.Count(); ++slot) {
        for (const TAsunoSwitch& point : points)
            days.Items(slot).Add(point.First(), point.Second());
    }
    return days;
}

// One worked example. The four numbers of want are minutes in the order burning, 100 %, 66 %, 33
// %, as the texts of the rows show, and the two strings are what WorkTimeText and TotalTimeText
// must give.
struct TotalsCase {
    const char* what;
    TAsunoDayList days;
    TYearTotals want;
    const char* wantWork;
    const char* wantTotal;
};

TEST(YearTotals, WorkedExamples) {
    TAsunoDayList empty;
    empty.Fill();
    // Each contactor bit is a third of the load: 0x80 or 0x20 alone is 33 %, 0xC0 is 66 % and 0xE0
    // is 100 %. For every load over 365 slots, 247 min a day at 66 % gives 90155 and 113 min at 33
    // % gives 41245. The equivalent is 131400 + 60103 + 13748 = 205251 min, which is 3420 h 51
    // min.
    const TotalsCase cases[] = {
        {"the empty year", empty, {}, "Время работы : ", "Всего : 0ч. 0м. | Эквивалентно 100% нагрузке : 0ч. 0м."},
        // The night of 1 January comes from 31 December's 18:00.
        {"06:00 off and 18:00 KM1 every day",
         EveryDay({{6, 0, 0, 0}, {18, 0, 0x80, 0}}),
         {262800, 0, 0, 262800},
         "Время работы : (33%: 4380ч. 0м.)",
         "Всего : 4380ч. 0м. | Эквивалентно 100% нагрузке : 1460ч. 0м."},
        {"the dimmer changes only the colour",
         EveryDay({{6, 0, 0, 0}, {18, 0, 0x80, 2}}),
         {262800, 0, 0, 262800},
         "Время работы : (33%: 4380ч. 0м.)",
         "Всего : 4380ч. 0м. | Эквивалентно 100% нагрузке : 1460ч. 0м."},
        // 18:00 then 06:00 in list order: twelve hours back each day.
        {"points out of time order",
         EveryDay({{18, 0, 0x80, 0}, {6, 0, 0, 0}}),
         {-262800, 0, 0, -262800},
         "Время работы : ",
         "Всего : -4380ч. 0м. | Эквивалентно 100% нагрузке : -1460ч. 0м."},
        // 6 h at 100 %, 4 h 7 min at 66 %, 1 h 53 min at 33 % a day; each
        // part of the equivalent goes to the nearest minute first.
        {"every load",
         EveryDay({{0, 0, 0xE0, 0}, {6, 0, 0, 0}, {18, 0, 0xC0, 1}, {22, 7, 0x20, 3}}),
         {262800, 131400, 90155, 41245},
         "Время работы : (100%: 2190ч. 0м.)(66%: 1502ч. 35м.)(33%: 687ч. 25м.)",
         "Всего : 4380ч. 0м. | Эквивалентно 100% нагрузке : 3420ч. 51м."},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE puts the case name on every failure in the loop, since the EXPECT lines
        // carry no message of their own.
        SCOPED_TRACE(c.what);
        const TYearTotals totals = YearTotals(c.days);
        EXPECT_EQ(totals, c.want);
        EXPECT_EQ(WorkTimeText(totals), QString::fromUtf8(c.wantWork));
        EXPECT_EQ(TotalTimeText(totals), QString::fromUtf8(c.wantTotal));
    }
}

TEST(YearChart, TheEmptyYearIsGreenBetweenTheSilverLines) {
    App();
    TAsunoDayList empty;
    empty.Fill();
    // The chart has one column per day and twelve rows per hour. Column 31 is 1 February, row 24
    // is 02:00, and column 364 with row 287 are the last day and the last row.
    const QImage image = YearChartImage(empty);
    ASSERT_EQ(image.size(), QSize(380, 305));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(130, 190, 100));
    EXPECT_EQ(image.pixelColor(364, 287), QColor(192, 192, 192)) << "the last column below its last point";
    EXPECT_EQ(image.pixelColor(31, 100), QColor(192, 192, 192)) << "1 February";
    EXPECT_EQ(image.pixelColor(100, 24), QColor(192, 192, 192)) << "02:00";
}

// Schedules of every kind: generated years, the worked examples, and
// random edited ones with empty days, points out of order and every level.
std::vector<std::pair<std::string, TAsunoDayList>> Schedules() {
    std::vector<std::pair<std::string, TAsunoDayList>> schedules;
    // Builds a generated year with summer time on, and with moved economy bars and the dimmer when
    // economy is set. A failed generation is reported but skips only that schedule, so the rest
    // still reach the oracle.
    auto generated = [&](const char* name, int latitude, int longitude, int zone, int twilight, bool economy) {
        TGeneratorInputs inputs;
        inputs.Latitude = latitude;
        inputs.Longitude = longitude;
        inputs.TimeZone = zone;
        inputs.Twilight = twilight;
        inputs.SummerTime = true;
        inputs.Year = 2025;
        if (economy) {
            MoveEconomyBar(inputs.EconomyEvents, KM1On, 22, 0);
            MoveEconomyBar(inputs.EconomyEvents, KM1Off, 10, 0);
            MoveEconomyBar(inputs.EconomyEvents, DimmerEnd, 16, 0);
            MoveEconomyBar(inputs.EconomyEvents, DimmerStart, 8, 2);
            inputs.Dimmer = true;
        }
        TGeneratorResult result = GenerateYearSchedule(inputs);
        EXPECT_TRUE(result.Schedule) << name;
        if (result.Schedule)
            schedules.emplace_back(name, std::move(result.Schedule->Days));
    };
    generated("Moscow with economy and dimmer", 55, 37, 3, 6, true);
    generated("white nights at 64 N", 64, 40, 3, 6, false);
    generated("Vladivostok", 43, 131, 10, 0, true);

    TAsunoDayList empty;
    empty.Fill();
    schedules.emplace_back("empty", empty);
    schedules.emplace_back("06:00 and 18:00", EveryDay({{6, 0, 0, 0}, {18, 0, 0x80, 0}}));
    schedules.emplace_back("out of order", EveryDay({{18, 0, 0x80, 0}, {6, 0, 0, 0}}));

    // A fixed seed gives the same three random years on every run, so a failing schedule can be
    // produced again.
    std::mt19937 random(14);
    for (int n = 0; n < 3; ++n) {
        TAsunoDayList days;
        days.Fill();
        for (int slot = 0; slot < days.Count(); ++slot) {
            // About one slot in five is left empty. The others get one to eight points at random
            // times, so points out of order and repeated times are both likely.
            const int count = random() % 5 == 0 ? 0 : 1 + int(random() % 8);
            for (int i = 0; i < count; ++i) {
                // The shift binds after %, so the contactor byte is one of the eight values 0x00
                // to 0xE0 in steps of 0x20, and the level runs from 0 to 3.
                days.Items(slot).Add(uint8_t(random() % 24), uint8_t(random() % 60), uint8_t(random() % 8 << 5),
                                     uint8_t(random() % 4));
            }
        }
        schedules.emplace_back("random " + std::to_string(n), days);
    }
    return schedules;
}

// Returns the rest of the first line that starts with the key and a space, or an empty string when
// there is none. The space keeps label1 from matching a longer key that starts with it.
QString OracleLine(const QString& out, const QString& key) {
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(' ')))
            return line.mid(key.size() + 1);
    }
    return {};
}

TEST(YearChart, AgreesWithAnIndependentReading) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString oracle =
        qEnvironmentVariable("DESK_SOURCE_DIR") + QStringLiteral("/tests/lighting/year_chart_oracle.py");
    for (const auto& [name, days] : Schedules()) {
        SCOPED_TRACE(name);
        TDinamicByteArray payload;
        // The script gets the bytes AppendDayList writes, as hex text, and the chart as a PPM
        // file. It reads the same list and the drawn pixels apart from the C++ totals.
        AppendDayList(payload, days);
        const QString hex = dir.filePath(QStringLiteral("schedule.hex"));
        WriteFile(hex, QByteArray(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size())).toHex());
        const QString image = dir.filePath(QStringLiteral("chart.ppm"));
        ASSERT_TRUE(YearChartImage(days).save(image, "PPM"));

        const TToolRun run = RunTool(QStringLiteral("/usr/bin/python3"), {oracle, hex, "--ppm", image});
        EXPECT_EQ(run.exitCode, 0) << run.out.right(300).toStdString() << run.err.toStdString();
        const TYearTotals totals = YearTotals(days);
        EXPECT_EQ(OracleLine(run.out, QStringLiteral("totals")), QStringLiteral("%1 %2 %3 %4")
                                                                     .arg(totals.Burning)
                                                                     .arg(totals.Full)
                                                                     .arg(totals.TwoThirds)
                                                                     .arg(totals.OneThird));
        EXPECT_EQ(OracleLine(run.out, QStringLiteral("label1")), WorkTimeText(totals));
        EXPECT_EQ(OracleLine(run.out, QStringLiteral("label43")), TotalTimeText(totals));
        EXPECT_GT(OracleLine(run.out, QStringLiteral("image")).section(QLatin1Char(' '), 0, 0).toInt(), 50000);
    }
}

}  // namespace
