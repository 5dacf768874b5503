// The schedule model's operations: editing the shown month, the place list,
// the corrections, and what the controller's answers do to the schedule.
#include "LightingTestSupport.h"
#include "ScheduleModel.h"
#include "messages/TC65.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// One day record as the controller sends it: month (0 is January), day, then two bytes per point.
// The expected texts read {0xD2, 0x9E} back as "18:30 C0 2" and {0x06, 0x00} as "06:00 00 0".
struct TDayRecord {
    uint8_t month, day;
    Bytes points;  // two bytes a point
};

Bytes DayRecords(const std::vector<TDayRecord>& records) {
    Bytes payload;
    for (const TDayRecord& r : records) {
        // The third header byte is the number of points, so an odd byte count would lose its last
        // byte from the count.
        payload.insert(payload.end(), {r.month, r.day, uint8_t(r.points.size() / 2)});
        payload.insert(payload.end(), r.points.begin(), r.points.end());
    }
    return payload;
}

// A kind-7 answer carries the request's code and then the payload. Code 0 is used for the schedule
// and code 3 for corrections.
TC65Response Answer(uint8_t code, const Bytes& payload) {
    Bytes message{7, code};
    message.insert(message.end(), payload.begin(), payload.end());
    return TC65Response::FromAnswer(message);
}

struct EditingFixture : ::testing::Test {
    TSelectedState station;
    // The year is fixed at 2025 so that the results do not depend on the clock.
    TAsunoScheduleModel model{station, [] { return 2025; }, {}};

    // The model as the controller's answer leaves it.
    void Load(const std::vector<TDayRecord>& records) {
        TC65Response answer = Answer(0, DayRecords(records));
        // A failed ASSERT here returns only from Load; the test then goes on with whatever the
        // model holds.
        ASSERT_EQ(model.PlaceScheduleAnswer(answer), TScheduleAnswer::Placed);
    }
    std::string Day(int month, int day) const {
        return DayText(model.DayList().Items(TAsunoDayList::SlotIndex(month, day)));
    }
    // The point (row) of a day (column + 1) of the shown month.
    void Select(int month, int day, int point) {
        model.ShowMonth(month);
        // The grid's rows are points and its columns are days, so day 21 is column 20.
        model.PressCell(point, day - 1);
    }
};

TEST_F(EditingFixture, TypedTimesReplaceTheCellsPointOrAddOneAtTheEnd) {
    struct Case {
        const char* what;
        int row;
        const char* text;
        std::string want;  // 5 January afterwards
        bool refused;
    };
    // Row 5 of a two-point day does not leave a gap: the new time is appended as the third point.
    // A refused text leaves the day exactly as loaded.
    const Case cases[] = {
        {"hh:mm over a point keeps its contactors and level", 0, "19:45", "19:45 C0 2, 06:00 00 0", false},
        {"one-digit hour", 1, "7:05", "18:30 C0 2, 07:05 00 0", false},
        {"seconds are dropped", 1, "06:59:59", "18:30 C0 2, 06:59 00 0", false},
        {"blanks around", 1, " 06:10 ", "18:30 C0 2, 06:10 00 0", false},
        {"an empty row adds at the end", 5, "00:00", "18:30 C0 2, 06:00 00 0, 00:00 00 0", false},
        {"hour 24", 0, "24:00", "18:30 C0 2, 06:00 00 0", true},
        {"minute 60", 0, "18:60", "18:30 C0 2, 06:00 00 0", true},
        {"a locale's separator", 0, "18.45", "18:30 C0 2, 06:00 00 0", true},
        {"three-digit hour", 0, "018:45", "18:30 C0 2, 06:00 00 0", true},
        {"no minutes", 0, "18", "18:30 C0 2, 06:00 00 0", true},
        {"empty", 0, "", "18:30 C0 2, 06:00 00 0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The day is reloaded for every case, so no case sees the edit of an earlier one.
        Load({{0, 5, {0xD2, 0x9E, 0x06, 0x00}}});
        const TNoticeResult notice = model.TypeTime(c.row, 4, QString::fromUtf8(c.text));
        EXPECT_EQ(Day(0, 5), c.want);
        ASSERT_EQ(notice.has_value(), c.refused);
        if (notice) {
            EXPECT_EQ(notice->Kind, TNotice::TKind::Error);
        }
    }
}

TEST_F(EditingFixture, APointAtMidnightShowsItsTime) {
    Load({{0, 5, {0x06, 0x00}}});
    // A falsy result means no notice was raised. Midnight must still show "00:00", not an empty
    // cell, while the row after the last point stays empty.
    EXPECT_FALSE(model.TypeTime(1, 4, QStringLiteral("00:00")));
    EXPECT_EQ(model.CellText(1, 4), QStringLiteral("00:00"));
    EXPECT_EQ(model.CellText(2, 4), QString());
}

TEST_F(EditingFixture, ADayOfEightPointsTakesNoNinth) {
    Bytes eight;
    for (uint8_t hour = 0; hour < 8; ++hour)
        eight.insert(eight.end(), {hour, 0});
    // Eight points is the most the grid shows; typing into the last row replaces that point and
    // the count stays 8. Items(4) is expected to be the same slot as 5 January.
    Load({{0, 5, eight}});
    EXPECT_FALSE(model.TypeTime(7, 4, QStringLiteral("23:00")));
    EXPECT_EQ(model.DayList().Items(4).Count(), 8);
    EXPECT_EQ(model.DayList().Items(4).Items(7).GetHour(), 23);
}

TEST_F(EditingFixture, ContactorCommandsAndDimmerLevelsOfTheSelectedPoint) {
    struct Case {
        const char* what;
        std::function<void(TAsunoScheduleModel&)> command;
        const char* want;  // the point, 18:30 with KM1 KM2 at level 2 before
        TRgb wantColour;
    };
    using M = TAsunoScheduleModel;
    // The colour takes the number of contactors switched on and the level: C0 has two on, E0
    // three, 80 one. Both off cases with level 2 check the same state, so ScheduleColour(0, 2) has
    // to equal {90, 150, 60}.
    const Case cases[] = {
        {"(КМ1)", [](M& m) { m.SetContactors(0x80); }, "18:30 80 2", ScheduleColour(1, 2)},
        {"(КМ2)", [](M& m) { m.SetContactors(0x40); }, "18:30 40 2", ScheduleColour(1, 2)},
        {"(КМ3)", [](M& m) { m.SetContactors(0x20); }, "18:30 20 2", ScheduleColour(1, 2)},
        {"(КМ1)_(КМ2)_(КМ3)", [](M& m) { m.SetContactors(0xE0); }, "18:30 E0 2", ScheduleColour(3, 2)},
        {"Отключены все", [](M& m) { m.SetContactors(0x00); }, "18:30 00 2", ScheduleColour(0, 2)},
        {"Уровень 0", [](M& m) { m.SetDimmerMode(0); }, "18:30 C0 0", ScheduleColour(2, 0)},
        {"Уровень 3", [](M& m) { m.SetDimmerMode(3); }, "18:30 C0 3", ScheduleColour(2, 3)},
        // The level shows in the colour of a point that switches nothing on.
        {"Уровень 0 on a point that is off",
         [](M& m) {
             m.SetContactors(0);
             m.SetDimmerMode(0);
         },
         "18:30 00 0",
         {130, 190, 100}},
        {"Уровень 2 on a point that is off",
         [](M& m) {
             m.SetContactors(0);
             m.SetDimmerMode(2);
         },
         "18:30 00 2",
         {90, 150, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts again from 21 March 18:30 C0 2, and row 0 selects that point.
        Load({{2, 21, {0xD2, 0x9E, 0x06, 0x00}}});
        Select(2, 21, 0);
        c.command(model);
        EXPECT_EQ(Day(2, 21), std::string(c.want) + ", 06:00 00 0");
        // Column 20 is day 21 of the shown month.
        EXPECT_EQ(model.CellLook(0, 20).Colour, c.wantColour);
    }
    // A selected cell below the day's points changes nothing.
    Select(2, 21, 4);
    model.SetContactors(0xE0);
    model.SetDimmerMode(3);
    model.DeletePoint();
    EXPECT_EQ(Day(2, 21), "18:30 00 2, 06:00 00 0");
}

TEST_F(EditingFixture, SelectedPointLabels) {
    // 0xB2 differs from 0xD2 in the contactor bits only; it is expected to switch KM1 and KM3 on
    // and KM2 off.
    Load({{2, 21, {0xB2, 0x9E, 0x06, 0x00}}});
    Select(2, 21, 0);
    const auto look = model.SelectedPointLook();
    ASSERT_TRUE(look);
    EXPECT_EQ(look->ContactorOn, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(look->Time, QStringLiteral("с  18:30 ,  Март  21"));
    EXPECT_EQ(look->Dimmer, QStringLiteral("Диммирование: 2  "));
    EXPECT_TRUE(look->Dimmed);
    // Row 2 is past the last point, so no point is selected and there is no look.
    Select(2, 21, 2);
    EXPECT_FALSE(model.SelectedPointLook());
}

TEST_F(EditingFixture, DeleteSortAndClear) {
    Load({{0, 9, {0x92, 0x1E, 0x06, 0x40, 0xE0, 0x0F}}, {1, 9, {0x06, 0x00}}});
    Select(0, 9, 0);
    // Sorting moves each point together with its contactors and level. The selection stays on row
    // 0, so the delete below removes 00:15, the point that is now first.
    model.SortSelectedDay();
    // 00:15 06:00 18:30, each with its own contactors and level.
    EXPECT_EQ(Day(0, 9), "00:15 E0 0, 06:00 00 1, 18:30 80 0");
    model.DeletePoint();
    EXPECT_EQ(Day(0, 9), "06:00 00 1, 18:30 80 0");
    // After the delete the day has two points, so row 2 is an empty button-face cell.
    EXPECT_EQ(model.CellText(2, 8), QString());
    EXPECT_EQ(model.CellLook(2, 8).Kind, TCellLook::ButtonFace);
    // Only the shown month, January, is cleared; 9 February keeps its point.
    model.ClearShownMonth();
    EXPECT_EQ(Day(0, 9), "");
    EXPECT_EQ(Day(1, 9), "06:00 00 0");
}

TEST_F(EditingFixture, CopyingToTheRightStopsAtTheNextMonthsFirstDay) {
    Load({{0, 30, {0xD2, 0x9E, 0x06, 0x00}}, {1, 2, {0x01, 0x00}}});
    Select(0, 30, 0);
    // The copy keeps time and contactors but writes the level as 0.
    const char* const want = "18:30 C0 0, 06:00 00 0";  // level 2 copied as 0
    model.CopyRight();
    EXPECT_EQ(Day(0, 31), want);
    // The second copy crosses into February. A third one changes neither 1 nor 2 February.
    model.CopyRight();
    EXPECT_EQ(Day(1, 1), want);
    EXPECT_EQ(Day(1, 2), "01:00 00 0");
    model.CopyRight();
    EXPECT_EQ(Day(1, 1), want);
    EXPECT_EQ(Day(1, 2), "01:00 00 0");
    // A press in the grid starts again at the next day.
    model.PressCell(0, 29);
    EXPECT_EQ(model.CopyOffset(), 0);

    // A new answer replaces the whole day list, so 30 January to 2 February are gone here.
    Load({{11, 31, {0x06, 0x00}}});
    Select(11, 31, 0);
    model.CopyRight();  // past the year's last slot: nothing
    // The copy from 31 December must not wrap around to 1 January.
    EXPECT_EQ(Day(0, 1), "");
}

TEST_F(EditingFixture, ThePlaceListFillsLatitudeLongitudeAndZone) {
    struct Case {
        const char* what;
        const char* text;
        const char* zone;
        TGeneratorTexts want;
        bool refused;
    };
    // Only latitude, longitude and zone may change; the last three fields must keep their values.
    const TGeneratorTexts before{"1", "2", "3", "3", "1", "0"};
    // With a known zone, the zone's offset wins: Казань gives 3 under Europe/Moscow but 4 when
    // typed without a zone. An unknown zone name falls back to what typed text gives. A missing
    // longitude leaves both longitude and zone as they were. Text without a number changes nothing
    // silently, while a latitude or longitude with letters in it is refused with a notice.
    const Case cases[] = {
        {"a centre of the list", "МОСКВА 55 37", "Europe/Moscow", {"55", "37", "3", "3", "1", "0"}, false},
        {"the zone in force, not the formula",
         "КАЗАНЬ 55 49",
         "Europe/Moscow",
         {"55", "49", "3", "3", "1", "0"},
         false},
        {"typed: the formula", "КАЗАНЬ 55 49", "", {"55", "49", "4", "3", "1", "0"}, false},
        {"Новосибирск", "НОВОСИБИРСК 55 82 ", "Asia/Novosibirsk", {"55", "82", "7", "3", "1", "0"}, false},
        {"Иркутск", "ИРКУТСК 52 104", "Asia/Irkutsk", {"52", "104", "8", "3", "1", "0"}, false},
        {"a zone unknown to the system", "Место 60 135", "Nowhere/Atlantis", {"60", "135", "10", "3", "1", "0"}, false},
        {"latitude only", "Москва 55", "", {"55", "2", "3", "3", "1", "0"}, false},
        {"no longitude digit", "Москва 55 x", "", {"55", "2", "3", "3", "1", "0"}, false},
        {"an empty line", "", "", before, false},
        {"too short", "56", "", before, false},
        {"no digit", "Город", "", before, false},
        {"a latitude that is no number", "55x", "", before, true},
        {"a longitude that is no number", "Москва 55 3x", "", before, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TGeneratorTexts texts = before;
        const TNoticeResult notice = model.ChoosePlace(QString::fromUtf8(c.text), QString::fromUtf8(c.zone), texts);
        EXPECT_EQ(texts.Latitude, c.want.Latitude);
        EXPECT_EQ(texts.Longitude, c.want.Longitude);
        EXPECT_EQ(texts.TimeZone, c.want.TimeZone);
        EXPECT_EQ(notice.has_value(), c.refused);
    }
}

// ---------------------------------------------------------- corrections

struct CorrectionsFixture : EditingFixture {
    CorrectionsFixture() {
        // 3 March holds 10:30 and 18:00, and 4 March holds 06:00.
        Load({{2, 3, {0x8A, 0x1E, 0x12, 0x00}}, {2, 4, {0x06, 0x00}}});
        Select(2, 3, 0);  // 3 March, 10:30
    }
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < model.CorrectionList().Count(); ++i)
            rows << model.CorrectionRow(i).join(QLatin1Char('/'));
        return rows;
    }
    void LoadCorrections(const Bytes& records) {
        TC65Response answer = Answer(3, records);
        model.PlaceCorrectionsAnswer(answer);
    }
};

// The sign flag negates the typed value, so "10" with negative gives -10 and "-7" with negative
// gives 7.
TEST_F(CorrectionsFixture, ASecondCorrectionOfAPointReplacesTheFirst) {
    EXPECT_FALSE(model.SetCorrection(QStringLiteral("10"), false));
    EXPECT_FALSE(model.SetCorrection(QStringLiteral("5"), false));
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Март 3/10:30/5")});
    EXPECT_FALSE(model.SetCorrection(QStringLiteral("10"), true));
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Март 3/10:30/-10")});
    model.PressCell(1, 2);  // 18:00 of the same day is another point
    EXPECT_FALSE(model.SetCorrection(QStringLiteral("-7"), true));
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Март 3/10:30/-10"), QStringLiteral("Март 3/18:00/7")}));
}

TEST_F(CorrectionsFixture, MinutesOutsideASignedByteOrNotANumberAreRefused) {
    struct Case {
        const char* what;
        const char* text;
        bool negative;
        const char* want;  // the row afterwards, empty for none
    };
    // The limit applies after the sign: -128 to 127. So "-200" marked negative becomes 200 and is
    // refused.
    const Case cases[] = {
        {"127", "127", false, "Март 3/10:30/127"},
        {"minus 128", "128", true, "Март 3/10:30/-128"},
        {"128", "128", false, ""},
        {"minus 129", "129", true, ""},
        {"minus of -200", "-200", true, ""},
        {"not a number", "десять", false, ""},
        {"huge", "99999999999", false, ""},
        {"empty", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty answer clears the list before each case. An expected empty row means the input
        // was refused, and then a notice must come back.
        LoadCorrections({});
        const TNoticeResult notice = model.SetCorrection(QString::fromUtf8(c.text), c.negative);
        EXPECT_EQ(Rows().join(QLatin1Char('|')), QString::fromUtf8(c.want));
        EXPECT_EQ(notice.has_value(), *c.want == 0);
    }
    // A correction record is month, day, hour, minute, then one signed byte of minutes; 0xFB is
    // read as -5.
    LoadCorrections({2, 3, 10, 30, 0xFB});
    // A truthy result is a refusal here: 200 is out of range and "5x" is not a number. Row 1 holds
    // no correction, so typing there is ignored without a notice.
    EXPECT_TRUE(model.TypeCorrectionMinutes(0, QStringLiteral("200")));
    EXPECT_TRUE(model.TypeCorrectionMinutes(0, QStringLiteral("5x")));
    EXPECT_FALSE(model.TypeCorrectionMinutes(0, QStringLiteral("-128")));
    EXPECT_FALSE(model.TypeCorrectionMinutes(1, QStringLiteral("7")));  // no correction in that row
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Март 3/10:30/-128")});
}

TEST_F(CorrectionsFixture, DeletingAPointsCorrectionsTakesEveryOneOfThem) {
    // The controller may hold several corrections for one point.
    LoadCorrections({2, 3, 10, 30, 5, 2, 4, 6, 0, 1, 2, 3, 10, 30, 0xF6});
    model.DeletePointCorrections();
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Март 4/06:00/1")});
    // Zeroing keeps the row and sets its minutes to 0.
    model.ZeroCorrection(0);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Март 4/06:00/0")});
    // An index past the list is ignored.
    model.DeleteCorrection(3);  // no such row
    model.DeleteCorrection(0);
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(CorrectionsFixture, TheTwentyFirstIsRefusedButAPointWithOneIsStillSet) {
    // One correction is for the selected point; the 19 others are for 1 to 19 June at 12:00, which
    // makes 20.
    Bytes twenty{2, 3, 10, 30, 1};
    for (uint8_t day = 1; day < 20; ++day)
        twenty.insert(twenty.end(), {5, day, 12, 0, 1});
    LoadCorrections(twenty);
    // At the limit of 20, a point that already has a correction can still get a new value. A point
    // without one, like 18:00 below, is refused.
    EXPECT_FALSE(model.SetCorrection(QStringLiteral("9"), false));
    EXPECT_EQ(model.CorrectionRow(0)[2], QStringLiteral("9"));
    model.PressCell(1, 2);
    const TNoticeResult refused = model.SetCorrection(QStringLiteral("9"), false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused,
              InformationNotice(QStringLiteral("Превышено максимальное число поправок!\n\rПоправка не добавлена!")));
    EXPECT_EQ(model.CorrectionList().Count(), 20);
}

TEST_F(CorrectionsFixture, CorrectionsFromTheControllerAsTheGridShowsThem) {
    // More than twenty, and a month the controller should never send.
    Bytes answer{2, 3, 10, 30, 0xFB, 12, 7, 0, 5, 10};
    for (uint8_t day = 1; day <= 23; ++day)
        answer.insert(answer.end(), {11, day, 6, 0, 1});
    LoadCorrections(answer);
    ASSERT_EQ(model.CorrectionList().Count(), 20);
    EXPECT_EQ(model.CorrectionRow(0), (QStringList{QStringLiteral("Март 3"), "10:30", "-5"}));
    EXPECT_EQ(model.CorrectionRow(1), (QStringList{QStringLiteral("12 7"), "00:05", "10"}));
    EXPECT_EQ(model.CorrectionRow(19), (QStringList{QStringLiteral("Декабрь 18"), "06:00", "1"}));
    // A row past the list gives three empty texts, not an error.
    EXPECT_EQ(model.CorrectionRow(20), (QStringList{"", "", ""}));
}

// ---------------------------------------------------- controller answers

TEST_F(EditingFixture, ARecordOfThreeDaysEmptiesEveryOtherDay) {
    Load({{0, 1, {0x06, 0x00}}, {5, 5, {0x06, 0x00}}});
    // The second answer replaces the first completely, which empties 1 January and 5 June. 0xE0
    // 0x00 is expected to be 00:00 with all three contactors on.
    Load({{2, 1, {0x06, 0x00}}, {2, 2, {0x12, 0x00}}, {3, 30, {0xE0, 0x00}}});
    int days = 0;
    for (const TAsunoDay& day : model.DayList())
        days += day.Count() > 0;
    EXPECT_EQ(days, 3);
    EXPECT_EQ(Day(2, 2), "18:00 00 0");
    EXPECT_EQ(Day(0, 1), "");
    model.ShowMonth(2);
    EXPECT_EQ(model.CellText(0, 1), QStringLiteral("18:00"));
    // Columns are days minus one, so column 2 is 3 March, which is empty.
    EXPECT_EQ(model.CellText(0, 2), QString());
}

TEST_F(EditingFixture, AnswersWithBadDatesTooManyPointsOrACutRecord) {
    Load({{0, 1, {0x06, 0x00}}});
    // Every malformed answer must leave the list equal to this copy.
    const TAsunoDayList before = model.DayList();
    struct Case {
        const char* what;
        Bytes payload;
        TScheduleAnswer want;
    };
    Bytes ten;
    for (uint8_t hour = 0; hour < 10; ++hour)
        ten.insert(ten.end(), {hour, 0x40});
    const Case cases[] = {
        {"a cut point", {0, 2, 2, 0x06, 0x00, 0x12}, TScheduleAnswer::Malformed},
        {"a cut header after a whole day", {0, 2, 1, 0x06, 0x00, 0, 3}, TScheduleAnswer::Malformed},
        {"one byte", {0}, TScheduleAnswer::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TC65Response answer = Answer(0, c.payload);
        EXPECT_EQ(model.PlaceScheduleAnswer(answer), c.want);
        EXPECT_EQ(model.DayList(), before);
    }

    TC65Response answer =
        Answer(0, DayRecords({{12, 1, {0x06, 0x00}}, {0, 0, {0x06, 0x00}}, {0, 32, {0x06, 0x00}}, {4, 9, ten}}));
    EXPECT_EQ(model.PlaceScheduleAnswer(answer), TScheduleAnswer::Placed);
    EXPECT_EQ(model.DayList().Items(TAsunoDayList::SlotIndex(4, 9)).Count(), 10);
    int days = 0;
    for (const TAsunoDay& day : model.DayList())
        days += day.Count() > 0;
    EXPECT_EQ(days, 1) << "the bad dates are skipped";
    // Eight rows show; all ten stay in the day list, to be written back.
    model.ShowMonth(4);
    EXPECT_EQ(model.CellText(7, 8), QStringLiteral("07:00"));
    // A ten-point day from the controller keeps all ten points, even though the grid shows eight
    // rows and typing stops at eight.
    EXPECT_EQ(model.DayView(4, 9).Count, 10);
}

}  // namespace
