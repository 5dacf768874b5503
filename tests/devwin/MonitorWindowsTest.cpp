// The logic of the read-only monitor windows: the trend's ring of readings
// and the answers it decodes, the discrete-input word, and the channel
// records with the rows the channel window lists.
#include "FakeClock.h"
#include "FakeLink.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "WireBytes.h"
#include "channels/ChannelStates.h"
#include "discrete/DiscretInputsLogic.h"
#include "trend/TrendAxis.h"
#include "trend/TrendLogic.h"

#include <gtest/gtest.h>

#include <limits>

// Read by gtest where the type lives, in the global namespace.
std::ostream& operator<<(std::ostream& out, const TTrendAxis& axis) {
    // Tests the logic beneath the monitor windows without any widgets. It covers the trend axis's
    // tick choice, the trend ring of samples, how trend answers are decoded and read, and the
    // trend logic. It also covers the discrete-input word and the decoding of channel records into
    // rows. Reads go through a scripted fake link. A request is checked as its bytes: two command
    // bytes, the link's four-byte password 0x01020304, then any data. A failed read shows one
    // error box and sets the link's abort flag, while a wrong or short answer yields nothing and
    // stays silent. This printer makes gtest print a failing axis as its range, step and tick
    // count.
    return out << "{" << axis.Low << ".." << axis.High << " by " << axis.Step << ", " << axis.Ticks << " ticks}";
}

namespace {

// Reads every slot in index order. Slots that hold no reading come back as nullopt.
std::vector<std::optional<int64_t>> AllSamples(const TTrendSamples& samples) {
    std::vector<std::optional<int64_t>> all;
    for (int i = 0; i < TTrendSamples::kCount; ++i)
        all.push_back(samples.At(i));
    return all;
}

// Ticks are whole numbers a whole step apart, so no label repeats; the step
// is 1 until the readings need more room than the chart has.
TEST(TrendAxis, WholeNumberTicksThatCoverTheReadings) {
    // These extremes check that the axis stays valid where low - high or rounding could overflow.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct TCase {
        const char* what;
        int64_t low, high;
        int maxTicks;
        // nullopt means only the general rules below are checked.
        std::optional<TTrendAxis> expected;  // nothing: only the rules below
    } cases[] = {
        {"signal quality", 19, 21, 11, TTrendAxis{19, 21, 1, 3}},
        {"free memory", 250000, 250001, 11, TTrendAxis{250000, 250001, 1, 2}},
        {"flat", 20, 20, 11, TTrendAxis{19, 21, 1, 3}},
        {"flat at zero", 0, 0, 11, TTrendAxis{-1, 1, 1, 3}},
        {"eleven values fit", -7, 3, 11, TTrendAxis{-7, 3, 1, 11}},
        {"twelve take a step of 2", -8, 3, 11, TTrendAxis{-8, 4, 2, 7}},
        {"negative only", -15, -13, 11, TTrendAxis{-15, -13, 1, 3}},
        {"step of 5", 0, 30, 11, TTrendAxis{0, 30, 5, 7}},
        {"negative rounded down", -31, -1, 11, TTrendAxis{-35, 0, 5, 8}},
        {"free disk", 123456789, 987654321, 11, TTrendAxis{100000000, 1000000000, 100000000, 10}},
        {"too few ticks asked", 1, 2, 1, TTrendAxis{1, 2, 1, 2}},
        {"the whole 64-bit range", kMin, kMax, 11, std::nullopt},
        {"near the top", kMax - 3, kMax, 11, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TTrendAxis axis = TrendAxis(c.low, c.high, c.maxTicks);
        if (c.expected) {
            EXPECT_EQ(axis, *c.expected);
        }
        // The bounds are compared as doubles, so the 64-bit extremes can be checked without
        // integer overflow.
        EXPECT_LE(axis.Low, double(c.low));
        EXPECT_GE(axis.High, double(c.high));
        EXPECT_GE(axis.Step, 1);
        // The tick limit is maxTicks but never less than 2, matching the floor checked on the next
        // line.
        EXPECT_LE(axis.Ticks, std::max(c.maxTicks, 2));
        EXPECT_GE(axis.Ticks, 2);
    }
}

TEST(TrendSamples, OneReadingShowsAsALonePointAfter99Gaps) {
    TTrendSamples samples;
    // The reading goes into the last slot, 99, so the 99 slots before it are gaps and the one run
    // starts at 99.
    samples.Add(17);
    std::vector<std::optional<int64_t>> expected(TTrendSamples::kCount);
    expected.back() = 17;
    EXPECT_EQ(AllSamples(samples), expected);
    const auto runs = samples.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].First, 99);
    EXPECT_EQ(runs[0].Values, std::vector<int64_t>{17});
}

TEST(TrendSamples, TheFirstReadingScrollsOutAfterAHundredMore) {
    TTrendSamples samples;
    // -1 is stored as a real value, not as a gap.
    samples.Add(-1);  // a first reading that would have been a gap before 64-bit samples
    for (int i = 1; i <= 99; ++i)
        samples.Add(i);
    EXPECT_EQ(samples.At(0), -1) << "99 later readings keep the first";
    // The hundredth added reading pushes the first one out. Every slot then shifts down, so slot 0
    // holds 1.
    samples.Add(100);
    EXPECT_EQ(samples.At(0), 1);
    EXPECT_EQ(samples.At(99), 100);
    const auto runs = samples.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].First, 0);
    EXPECT_EQ(runs[0].Values.size(), 100u);
}

TEST(TrendValue, DecodedByTheParametersTypeWithoutReadingPastTheAnswer) {
    struct Case {
        const char* name;
        uint8_t id;
        TBytes payload;
        std::optional<int64_t> value;
    } cases[] = {
        {"signal quality, a byte", 0x29, {0x29, 17}, 17},
        {"free memory, 64 bits", 0x2B, Concat({{0x2B}, BigEndian(3000000000, 8)}), 3000000000},
        {"2^31 and more is a value, not a gap", 0x2D, Concat({{0x2D}, BigEndian(0x80000000u, 8)}), 0x80000000LL},
        {"another parameter's answer", 0x29, {0x2B, 17}, std::nullopt},
        {"the id alone", 0x29, {0x29}, std::nullopt},
        {"a 64-bit value cut short", 0x2B, Concat({{0x2B}, BigEndian(5, 7)}), std::nullopt},
        {"an empty answer", 0x29, {}, std::nullopt},
        {"a parameter with a text type reads as 0", 0x23, {0x23, 0, 1, 'x'}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTrendValue(c.id, TWireReader(c.payload)), c.value);
    }
}

TEST(TrendValue, AFailedReadShowsTheErrorAndSetsTheAbortFlagAWrongIdOnlyGivesNothing) {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    link.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(0, 6)); };
    EXPECT_EQ(ReadTrendValue(0x29, link, link.selected, boxes), std::nullopt);
    EXPECT_EQ(boxes.Lines(), QStringList{QStringLiteral("error: Операция не поддерживается.")});
    EXPECT_TRUE(link.abort);

    link.abort = false;
    boxes.Clear();
    // A well-formed answer carrying another parameter's id gives nothing, with no box and no
    // abort.
    link.answer = [](const TBytes&) { return std::optional<TBytes>(Answer(0, 0, {0x2B, 17})); };
    EXPECT_EQ(ReadTrendValue(0x29, link, link.selected, boxes), std::nullopt);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(link.abort);
    // The request is command bytes 0, 0, then the four-byte password, then the parameter id.
    EXPECT_EQ(link.requests.back(), Concat({{0, 0}, BigEndian(0x01020304, 4), {0x29}}));
}

TEST(TrendLogic, ReadsItsOwnStationAndAFailedReadAddsNothing) {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    TSelectedState opened;
    opened.Station.Name = QStringLiteral("КП 1");
    opened.Station.Address = 0x1111;
    link.selected.Station.Address = 0x2222;  // "Контроллер" chose another station since
    // The trailing 5 is the logic's first sample, which is why the run below starts with 5.
    TTrendLogic logic(link, boxes, opened, 0x29, 5);
    EXPECT_EQ(logic.Caption(), QStringLiteral("Текущее качество сигнала"));

    link.answer = [](const TBytes&) { return std::optional<TBytes>(Answer(0, 0, {0x29, 6})); };
    EXPECT_TRUE(logic.Read());
    // Reads go to the station the logic was opened with, not to the link's current selection.
    EXPECT_EQ(link.stations.back().Address, 0x1111);
    link.answer = [](const TBytes&) { return std::nullopt; };
    EXPECT_FALSE(logic.Read());
    const auto runs = logic.Samples().Runs();
    ASSERT_EQ(runs.size(), 1u);
    // The failed read adds no gap, so 5 and 6 stay one run.
    EXPECT_EQ(runs[0].Values, (std::vector<int64_t>{5, 6})) << "a failed read leaves no gap";
}

TEST(DiscretInputs, TheWordColoursTheTenInputs) {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    TFakeClock clock;
    clock.now = QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0));
    // 0x201 sets bits 0 and 9, so exactly inputs 0 and 9 are open.
    TDiscretInputsLogic logic(link, boxes, clock, link.selected, 0x201);
    for (int input = 0; input < kDiscretInputCount; ++input)
        EXPECT_EQ(logic.InputOpen(input), input == 0 || input == 9) << input;
    EXPECT_EQ(logic.ReadTime(), "01.05.2026 10:00:00");
}

TEST(DiscretInputs, AShortAnswerChangesNothingQuietlyAFailureShowsAndAborts) {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    TFakeClock clock;
    clock.now = QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0));
    // The clock moves one second per step, so a read that did update the time would change the
    // text.
    clock.stepMs = 1000;
    TDiscretInputsLogic logic(link, boxes, clock, link.selected, 0x2);
    const QString opened = logic.ReadTime();

    // Three bytes are short of the four-byte word. The state stays as opened (input 1 from 0x2)
    // and the read time does not change.
    link.answer = [](const TBytes&) { return std::optional<TBytes>(Answer(5, 0, {0, 0, 1})); };
    EXPECT_FALSE(logic.Read());
    EXPECT_TRUE(logic.InputOpen(1));
    EXPECT_EQ(logic.ReadTime(), opened);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(link.abort);

    // An error answer shows its message and sets abort.
    link.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(0, 4)); };
    EXPECT_FALSE(logic.Read());
    EXPECT_EQ(boxes.Lines(), QStringList{QStringLiteral("error: Ошибка работы с GPIO.")});
    EXPECT_TRUE(link.abort);

    // The word 0x8 sets only bit 3, so input 3 opens and input 1 closes.
    link.answer = [](const TBytes&) { return std::optional<TBytes>(Answer(5, 0, BigEndian(0x8, 4))); };
    EXPECT_TRUE(logic.Read());
    EXPECT_TRUE(logic.InputOpen(3));
    EXPECT_FALSE(logic.InputOpen(1));
    EXPECT_EQ(link.requests.back(), Concat({{5, 0}, BigEndian(0x01020304, 4)}));
}

// Builds one record: a two-byte name length, the name's bytes, a client byte and a connected byte,
// two four-byte addresses, then two eight-byte traffic counters, all big-endian.
TBytes ChannelRecord(const std::string& name, uint8_t client, bool connected, uint32_t minAddress, uint32_t maxAddress,
                     int64_t incoming, int64_t outgoing) {
    return Concat({BigEndian(name.size(), 2),
                   TBytes(name.begin(), name.end()),
                   {client, uint8_t(connected)},
                   BigEndian(minAddress, 4),
                   BigEndian(maxAddress, 4),
                   BigEndian(uint64_t(incoming), 8),
                   BigEndian(uint64_t(outgoing), 8)});
}

TEST(ChannelStates, TwoRecordsAndFiveBytesMakeThreeRows) {
    // The trailing five bytes promise a four-character name but carry only three characters. They
    // still make a third row, with the characters that came and zero for every field that did not.
    const TBytes payload = Concat({ChannelRecord("COM2", 14, true, 0x1A, 0x1FFFF, 5000000000, 7),
                                   ChannelRecord("COM10", 3, false, 0, 0xFFFF, 1, 2),
                                   {0, 4, 'C', 'O', 'M'}});
    const auto rows = ChannelRows(DecodeChannelStates(TWireReader(payload)));
    ASSERT_EQ(rows.size(), 3u);
    // The wire name COM2 is shown as COM3. Client 14 has no name.
    EXPECT_EQ(rows[0].Name, "COM3");
    EXPECT_EQ(rows[0].Client, QStringLiteral("Неизвестен"));
    EXPECT_TRUE(rows[0].Connected);
    EXPECT_EQ(rows[0].MinAddress, "001A");
    EXPECT_EQ(rows[0].MaxAddress, "1FFFF");
    EXPECT_EQ(rows[0].IncomingTraffic, 5000000000) << "traffic keeps all 64 bits";
    EXPECT_EQ(rows[1].Name, "COM10");
    EXPECT_EQ(rows[1].Client, "EPQS");
    EXPECT_EQ(rows[2].Name, "COM") << "a cut name keeps the characters that came";
    EXPECT_EQ(rows[2].Client, "Orbeline");
    EXPECT_FALSE(rows[2].Connected);
    EXPECT_EQ(rows[2].MinAddress, "0000");
    EXPECT_EQ(rows[2].OutgoingTraffic, 0);
}

TEST(ChannelStates, RecordsCutAnywhereNeverReadPastTheAnswer) {
    const TBytes whole =
        Concat({ChannelRecord("Канал", 10, true, 1, 2, 3, 4), ChannelRecord("B", 1, true, 5, 6, 7, 8)});
    // Cuts at every length from 0 to the whole payload. Any non-empty cut up to the first record's
    // length gives one record, and any longer cut gives two.
    for (size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        const TBytes cut(whole.begin(), whole.begin() + qsizetype(size));
        const auto states = DecodeChannelStates(TWireReader(cut));
        const size_t first = ChannelRecord("Канал", 10, true, 1, 2, 3, 4).size();
        EXPECT_EQ(states.size(), size == 0 ? 0u : size <= first ? 1u : 2u);
        // Beyond the two length bytes, a cut name must be a prefix of the full name.
        if (size > 2 && size <= first) {
            EXPECT_TRUE(QStringLiteral("Канал").startsWith(states[0].Name)) << states[0].Name.toStdString();
        }
    }
}

TEST(ChannelStates, ShownNamesClientsAndAddresses) {
    struct Case {
        QString name;
        QString shown;
    } names[] = {{"COM0", "COM1"}, {"COM2", "COM3"}, {"COM9", "COM10"},   {"COM10", "COM10"},
                 {"COMA", "COMA"}, {"GPRS", "GPRS"}, {"COM2\n", "COM2\n"}};
    for (const auto& c : names)
        EXPECT_EQ(ChannelShownName(c.name), c.shown) << c.name.toStdString();
    EXPECT_EQ(ChannelClientText(0), "Orbeline");
    EXPECT_EQ(ChannelClientText(13), QStringLiteral("Маяк"));
    EXPECT_EQ(ChannelClientText(14), QStringLiteral("Неизвестен"));
    EXPECT_EQ(ChannelClientText(255), QStringLiteral("Неизвестен"));
    // Addresses are upper-case hex padded to at least four digits. The full 32 bits still fit.
    EXPECT_EQ(ChannelAddressText(0x1A), "001A");
    EXPECT_EQ(ChannelAddressText(0xABCD), "ABCD");
    EXPECT_EQ(ChannelAddressText(0xFFFFFFFF), "FFFFFFFF");
}

TEST(ChannelStates, AFailedReadShowsTheErrorSetsTheAbortFlagAndGivesNoList) {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    link.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(0, 6)); };
    EXPECT_EQ(ReadChannelStates(link, link.selected, boxes), std::nullopt);
    EXPECT_TRUE(link.abort);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    // An answer with no payload is a valid, empty list, not a failure.
    link.answer = [](const TBytes&) { return std::optional<TBytes>(Answer(6, 0)); };
    const auto none = ReadChannelStates(link, link.selected, boxes);
    ASSERT_TRUE(none.has_value()) << "an empty list is a good answer";
    EXPECT_TRUE(none->empty());
}

}  // namespace
