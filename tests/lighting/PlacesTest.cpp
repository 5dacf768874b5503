// The place list built into the program: its groups under the regional
// centres, its separators, and every line read as the window reads it.
#include "Places.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// These are the expected opening lines of the groups, in list order, compared exactly. Some carry
// a trailing blank and some do not, matching the list character for character. The test needs one
// entry per group.
const char* const kCentres[] = {
    "АРХАНГЕЛЬСК 64 40 ",
    "МУРМАНСК 69 33 ",
    "ПЕТРОЗАВОДСК 61 34 ",
    "ВОЛОГДА 59 39 ",
    "СЫКТЫВКАР 61 50 ",
    "САНКТ-ПЕТЕРБУРГ 60 30 ",
    "ПСКОВ 57 28",
    "НОВГОРОД 58 30 ",
    "КАЛИНИНГРАД 54 20 ",
    "МОСКВА 55 37",
    "КАЛУГА 54 36 ",
    "БРЯНСК 53 34",
    "ОРЕЛ 52 36 ",
    "ТУЛА 54 37 ",
    "РЯЗАНЬ 54 39 ",
    "ВЛАДИМИР 56 40 ",
    "ИВАНОВО 57 40 ",
    "КОСТРОМА 57 40 ",
    "ЯРОСЛАВЛЬ 57 39 ",
    "ТВЕРЬ 56 35",
    "СМОЛЕНСК 54 32 ",
    "КУРСК 51 36 ",
    "БЕЛГОРОД 50 36 ",
    "ВОРОНЕЖ 51 39",
    "ТАМБОВ 52 41 ",
    "ЛИПЕЦК 52 39 ",
    "КИРОВ 58 49 ",
    "ЙОШКАР-ОЛА 56 47 ",
    "ЧЕБОКСАРЫ 56 47 ",
    "САРАНСК 54 45 ",
    "НИЖНИЙ НОВГОРОД 56 44 ",
    "КАЗАНЬ 55 49",
    "ПЕНЗА 53 45 ",
    "САМАРА 53 50 ",
    "УЛЬЯНОВСК 54 48 ",
    "САРАТОВ 51 45 ",
    "ВОЛГОГРАД 48 44 ",
    "АСТРАХАНЬ 46 48 ",
    "ЭЛИСТА 46 44 ",
    "РОСТОВ НА ДОНУ 47 39",
    "КРАСНОДАР 45 39 ",
    "СТАВРОПОЛЬ 45 41 ",
    "НАЛЬЧИК 43 43 ",
    "ВЛАДИКАВКАЗ 43 44",
    "ГРОЗНЫЙ 43 45 ",
    "МАХАЧКАЛА 42 47 ",
    "ПЕРМЬ 58 56",
    "ЕКАТЕРИНБУРГ 56 60 ",
    "КУРГАН 55 65",
    "ЧЕЛЯБИНСК 55 61 ",
    "УФА 54 55 ",
    "ОРЕНБУРГ 51 55 ",
    "ИЖЕВСК 56 53 ",
    "КЕМЕРОВО 55 86 ",
    "БАРНАУЛ 53 83 ",
    "НОВОСИБИРСК 55 82 ",
    "ОМСК 55 73 ",
    "ТОМСК 56 84 ",
    "ТЮМЕНЬ 57 65 ",
    "ЧИТА 52 113",
    "УЛАН-УДЕ 51 107",
    "КЫЗЫЛ 51 94 ",
    "ИРКУТСК 52 104",
    "КРАСНОЯРСК 56 92 ",
    "ЯКУТСК 62 129 ",
    "БЛАГОВЕЩЕНСК 50 127 ",
    "БИРОБИДЖАН 48 132 ",
    "ХАБАРОВСК 48 135",
    "ВЛАДИВОСТОК 43 131 ",
    "МАГАДАН 59 150 ",
    "ПЕТРОПАВЛОВСК КАМЧ 53 158 ",
    "ЮЖНО САХАЛИНСК 46 142 ",
};

// A separator is a line whose text is empty or only blanks.
bool IsSeparator(const TPlaceLine& line) { return line.Text.trimmed().isEmpty(); }

TEST(PlaceList, SeventyTwoGroupsOpenedByTheCentresInOrder) {
    const std::vector<TPlaceLine>& list = PlaceList();
    ASSERT_GT(list.size(), 700u);
    // The first group starts at index 0 with no separator before it; every later group starts
    // right after one.
    std::vector<size_t> heads{0};
    int empty = 0, blank = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!IsSeparator(list[i]))
            continue;
        // Exactly empty separators and whitespace-only ones are counted apart: 70 and 1 are
        // expected, which with the first group gives 72 heads.
        ++(list[i].Text.isEmpty() ? empty : blank);
        EXPECT_TRUE(list[i].Zone.isEmpty()) << i;
        // This is an ASSERT so that the following list[i + 1] never reads past the end.
        ASSERT_LT(i + 1, list.size()) << "a separator ends the list";
        EXPECT_FALSE(IsSeparator(list[i + 1])) << "two separators at " << i;
        heads.push_back(i + 1);
    }
    EXPECT_EQ(empty, 70);
    EXPECT_EQ(blank, 1);
    ASSERT_EQ(heads.size(), std::size(kCentres));
    for (size_t g = 0; g < heads.size(); ++g)
        EXPECT_EQ(list[heads[g]].Text, QString::fromUtf8(kCentres[g])) << "group " << g;
}

TEST(PlaceList, EveryLineReadsAsAPlaceWithAZone) {
    // The line shape is a name without digits, a space, one or two latitude digits, a space, one
    // to three longitude digits, and at most one trailing blank.
    static const QRegularExpression shape(QStringLiteral("^\\D+ [0-9]{1,2} [0-9]{1,3} ?$"));
    int places = 0;
    for (const TPlaceLine& line : PlaceList()) {
        if (IsSeparator(line))
            continue;
        SCOPED_TRACE(line.Text.toStdString());
        ++places;
        EXPECT_TRUE(shape.match(line.Text).hasMatch());
        // The line is read the way the window reads it, with the line's own zone and the year
        // fixed at 2025. Every line must give all three values and an offset of 2 to 12 hours.
        const TPlaceChoice choice = ChoosePlace(line.Text, line.Zone, 2025);
        EXPECT_TRUE(choice.Error.isEmpty());
        ASSERT_TRUE(choice.Latitude && choice.Longitude && choice.TimeZone);
        EXPECT_LE(*choice.Latitude, 90);
        EXPECT_LE(*choice.Longitude, 180);
        EXPECT_TRUE(StandardOffsetHours(line.Zone, 2025)) << line.Zone.toStdString();
        EXPECT_GE(*choice.TimeZone, 2);
        EXPECT_LE(*choice.TimeZone, 12);
    }
    EXPECT_GT(places, 900);
}

TEST(PlaceList, SpotRows) {
    struct Case {
        const char* text;
        int latitude, longitude, zone;
    };
    // "Котлас" is in mixed case and lies inside a group, not at its head. The Новосибирск text
    // keeps its trailing blank because the lookup below matches the text exactly.
    const Case cases[] = {
        {"Котлас 61 47", 61, 47, 3},    {"НОВОСИБИРСК 55 82 ", 55, 82, 7}, {"КАЗАНЬ 55 49", 55, 49, 3},
        {"ИРКУТСК 52 104", 52, 104, 8}, {"МОСКВА 55 37", 55, 37, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<TPlaceLine>& list = PlaceList();
        const auto line = std::find_if(list.begin(), list.end(),
                                       [&](const TPlaceLine& l) { return l.Text == QString::fromUtf8(c.text); });
        ASSERT_NE(line, list.end());
        const TPlaceChoice choice = ChoosePlace(line->Text, line->Zone, 2025);
        EXPECT_EQ(choice.Latitude, c.latitude);
        EXPECT_EQ(choice.Longitude, c.longitude);
        EXPECT_EQ(choice.TimeZone, c.zone);
    }
}

}  // namespace
