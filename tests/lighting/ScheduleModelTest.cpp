/*
 * Checks the schedule model behind the window without widgets: its colour table, the state of a
 * fresh model, how economy bars move and pair up, how the generator's text fields are parsed,
 * rewritten and reported, that a refused generation leaves the schedule as it was, and how the
 * month grid and day views are read from the day list. The fixture gives the model a fixed year of
 * 2024 and collects every message it sends, so tests can count them.
 */
#include "LightingTestSupport.h"
#include "ScheduleModel.h"

#include <gtest/gtest.h>

namespace {

// station and messages are declared above model, so they are constructed before it receives them.
struct ModelFixture : ::testing::Test {
    TSelectedState station;
    QStringList messages;
    TAsunoScheduleModel model{station, [] { return 2024; }, [this](const QString& text) { messages << text; }};

    TGeneratorTexts texts;

    // Only twilight and minimum working time are filled, and the schedules generated from these
    // texts match the base place of the generator tests.
    ModelFixture() {
        texts.Twilight = QStringLiteral("3");
        texts.MinimumWork = QStringLiteral("0");
    }
};

TEST(ScheduleColours, TableOfContactorsAndDimmerLevels) {
    const TRgb want[4][4] = {
        {{130, 190, 100}, {110, 170, 80}, {90, 150, 60}, {70, 130, 40}},
        {{240, 160, 150}, {220, 140, 130}, {200, 120, 110}, {180, 100, 90}},
        {{250, 100, 70}, {230, 80, 50}, {210, 60, 30}, {190, 40, 10}},
        {{250, 60, 100}, {230, 40, 80}, {210, 20, 60}, {190, 0, 40}},
    };
    // Rows count the contactors on and columns give the dimmer level. Each level step takes 20
    // from every channel, so 250, 60, 100 at level 0 becomes 190, 0, 40 at level 3.
    for (int on = 0; on < 4; ++on) {
        for (int level = 0; level < 4; ++level) {
            EXPECT_EQ(ScheduleColour(on, level), want[on][level]) << on << " on, level " << level;
        }
    }
}

TEST_F(ModelFixture, AFreshWindowIsEmptyWithBarsAtMidnight) {
    EXPECT_EQ(model.DayList().Count(), 372);
    EXPECT_EQ(model.ShownMonth(), 0);
    for (int row = 0; row < TAsunoScheduleModel::GridRows; ++row) {
        for (int column = 0; column < TAsunoScheduleModel::GridColumns; ++column) {
            EXPECT_TRUE(model.CellText(row, column).isEmpty());
            EXPECT_EQ(model.CellLook(row, column).Kind, TCellLook::GridDefault);
        }
    }
    // Indexed by event number. Each switch-off mask is the complement of its switch-on mask (0x7F
    // and 0x80 for KM1), and the dimmer pair holds 0xFF and 0x00; position 12 is 00:00.
    const uint8_t masks[] = {0x7F, 0x80, 0xBF, 0x40, 0xDF, 0x20, 0xFF, 0x00};
    for (int event = 0; event < EconomyEventCount; ++event) {
        const TEconomyEvent& e = model.EconomyEvents()[event];
        EXPECT_EQ(e.Position, 12) << event;
        EXPECT_EQ(e.Mask, masks[event]) << event;
        EXPECT_EQ(e.Active, 0) << event;
        EXPECT_EQ(e.Hour * 60 + e.Minute, 0) << event;
    }
    EXPECT_EQ(model.CorrectionList().Count(), 0);
    // Row 0 reads as three empty strings even with no corrections.
    EXPECT_EQ(model.CorrectionRow(0), (QStringList{"", "", ""}));
}

TEST_F(ModelFixture, MovingOneDimmerBarPairsItWithTheOtherAtMidnight) {
    // The dimmer start stays at 00:00; moving the end to 02:00 opens a
    // window from 00:00, not from 18:00.
    model.MoveEconomyBar(DimmerEnd, 16, 0);
    const TEconomyEvent& start = model.EconomyEvents()[DimmerStart];
    EXPECT_EQ(start.Position, 12);
    EXPECT_EQ(start.Active, 1);
    EXPECT_EQ(start.Mask, 0xFF);

    TGeneratorChoices choices;
    choices.Dimmer = true;
    ASSERT_TRUE(model.GenerateYear(texts, choices));
    // Level 0 was given with the move, so the 00:00 and 02:00 points keep level 0.
    EXPECT_EQ(DayText(model.DayList().Items(TAsunoDayList::SlotIndex(2, 21))),
              "00:00 E0 0, 02:00 E0 0, 06:15 00 0, 19:04 E0 0");
}

TEST_F(ModelFixture, TrackBarsKeepTheirPairApartAndInOrder) {
    struct Case {
        const char* what;
        int event, position;
        int wantPosition;
        uint8_t wantActive;
        const char* wantTime;
    };
    // The cases run on one model, so each starts where the earlier ones left the bars; the third
    // moves KM1On against KM1Off, which the second left at 10. A bar that ends on its partner's
    // position leaves the pair inactive.
    const Case cases[] = {
        {"one step from its partner snaps to it", KM1Off, 11, 12, 0, "00:00"},
        {"two steps apart", KM1Off, 10, 10, 1, "23:00"},
        {"second bar below the first goes back", KM1On, 4, 10, 0, "23:00"},
        {"position 13", KM2On, 13, 12, 0, "00:00"},
        {"position 24", KM2On, 24, 24, 1, "06:00"},
        {"position 1", KM3Off, 1, 1, 1, "18:30"},
        {"first bar past the second", KM3Off, 20, 12, 0, "00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model.MoveEconomyBar(c.event, c.position, 0), c.wantPosition) << c.what;
        const TEconomyEvent& e = model.EconomyEvents()[c.event];
        EXPECT_EQ(e.Active, c.wantActive) << c.what;
        EXPECT_EQ(TimeText(e.Hour, e.Minute), QString::fromLatin1(c.wantTime)) << c.what;
    }
}

TEST_F(ModelFixture, GeneratorFieldsAreReadAndRewritten) {
    struct Case {
        const char* what;
        TGeneratorTexts texts;
        TGeneratorTexts want;
        int wantMessages;
    };
    // Out-of-range numbers are rewritten silently: a negative latitude loses its sign, precision 0
    // and 61 become 1, 75 becomes 14, and a minimum working time of 7 becomes 4. Each field that
    // is not an integer, whether empty or too long for a number, is rewritten and reported by one
    // message.
    const Case cases[] = {
        {"negative latitude", {"-56", "37", "3", "3", "1", "0"}, {"56", "37", "3", "3", "1", "0"}, 0},
        {"precision 0", {"56", "37", "3", "3", "0", "0"}, {"56", "37", "3", "3", "1", "0"}, 0},
        {"precision 61", {"56", "37", "3", "3", "61", "0"}, {"56", "37", "3", "3", "1", "0"}, 0},
        {"precision 75", {"56", "37", "3", "3", "75", "0"}, {"56", "37", "3", "3", "14", "0"}, 0},
        {"minimum work 7", {"56", "37", "3", "3", "1", "7"}, {"56", "37", "3", "3", "1", "4"}, 0},
        {"longitude not a number", {"56", "abc", "3", "3", "1", "0"}, {"56", "37", "3", "3", "1", "0"}, 1},
        {"two faulty fields", {"", "37", "3", "x", "1", "0"}, {"56", "37", "3", "0", "1", "0"}, 2},
        {"too big for a number", {"56", "37", "3", "3", "99999999999", "0"}, {"56", "37", "3", "3", "1", "0"}, 1},
    };
    for (const auto& c : cases) {
        messages.clear();
        TGeneratorTexts texts = c.texts;
        // Faulty fields never stop the generation.
        EXPECT_TRUE(model.GenerateYear(texts, {})) << c.what;
        EXPECT_EQ(texts.Latitude, c.want.Latitude) << c.what;
        EXPECT_EQ(texts.Longitude, c.want.Longitude) << c.what;
        EXPECT_EQ(texts.TimeZone, c.want.TimeZone) << c.what;
        EXPECT_EQ(texts.Twilight, c.want.Twilight) << c.what;
        EXPECT_EQ(texts.Precision, c.want.Precision) << c.what;
        EXPECT_EQ(texts.MinimumWork, c.want.MinimumWork) << c.what;
        ASSERT_EQ(messages.size(), c.wantMessages) << c.what;
        for (const QString& m : messages)
            EXPECT_EQ(m, QString::fromUtf8("Значение должно быть целым числом. Повторите ввод."));
    }
}

TEST_F(ModelFixture, ARefusedGenerationKeepsTheScheduleItHad) {
    ASSERT_TRUE(model.GenerateYear(texts, {}));
    const TAsunoDayList before = model.DayList();
    const TEconomyEvents eventsBefore = model.EconomyEvents();

    struct Case {
        const char* what;
        TGeneratorTexts texts;
    };
    const Case cases[] = {
        {"latitude 95", {"95", "37", "3", "3", "1", "0"}},
        {"longitude 200", {"56", "200", "3", "3", "1", "0"}},
        {"zone far from the place", {"66", "0", "14", "0", "1", "0"}},
    };
    // Each text set parses but is refused by the generator, with exactly one message.
    for (const auto& c : cases) {
        messages.clear();
        TGeneratorTexts texts = c.texts;
        TGeneratorChoices choices;
        // Turning KM1 off would change the schedule if the generation went through, so equal lists
        // show that nothing was written.
        choices.KM1 = false;
        EXPECT_FALSE(model.GenerateYear(texts, choices)) << c.what;
        EXPECT_EQ(model.DayList(), before) << c.what;
        EXPECT_EQ(model.EconomyEvents(), eventsBefore) << c.what;
        EXPECT_EQ(messages.size(), 1) << c.what;
    }
}

TEST_F(ModelFixture, GridAndViewsAreDrawnFromTheDayList) {
    // Each pair's second bar is moved first, as in SetPair, and the level 2 given with the dimmer
    // start becomes the window's level.
    model.MoveEconomyBar(KM1On, 22, 0);
    model.MoveEconomyBar(KM1Off, 10, 0);
    model.MoveEconomyBar(DimmerEnd, 16, 0);
    model.MoveEconomyBar(DimmerStart, 8, 2);
    TGeneratorChoices choices;
    choices.Dimmer = true;
    ASSERT_TRUE(model.GenerateYear(texts, choices));
    model.ShowMonth(2);

    // 21 March: 02:00 KM2 KM3, 05:00 all, 06:15 off, 19:04 all, 22:00 all
    // dimmed 2, 23:00 KM2 KM3 dimmed 2.
    const int column = 20;
    const TAsunoDay& day = model.DayList().Items(TAsunoDayList::SlotIndex(2, 21));
    ASSERT_EQ(day.Count(), 6);
    const TDayView view = model.DayView(2, 21);
    EXPECT_EQ(view.Count, 6);
    for (int row = 0; row < day.Count(); ++row) {
        const TAsunoSwitch& point = day.Items(row);
        EXPECT_EQ(model.CellText(row, column), TimeText(point.GetHour(), point.GetMinute()));
        const TCellLook look = model.CellLook(row, column);
        EXPECT_EQ(look.Kind, TCellLook::Table);
        EXPECT_EQ(look.Colour, ScheduleColour(point.ContactorsOn(), point.GetDimmer()));
        EXPECT_EQ(view.Times[row].Hour, point.GetHour());
        EXPECT_EQ(view.OnFlags[row], point.GetContactors() ? 1 : 0);
    }
    // Row 4 is the 22:00 point, all three contactors at level 2, and row 2 is the 06:15
    // switch-off. Row 6 lies past the six points, so it stays empty on the button face.
    EXPECT_EQ(model.CellLook(4, column).Colour, ScheduleColour(3, 2));
    EXPECT_EQ(model.CellLook(2, column).Colour, ScheduleColour(0, 0));
    EXPECT_EQ(model.CellLook(6, column).Kind, TCellLook::ButtonFace);
    EXPECT_TRUE(model.CellText(6, column).isEmpty());

    model.ShowMonth(12);  // not a month: nothing changes
    EXPECT_EQ(model.ShownMonth(), 2);
}

}  // namespace
