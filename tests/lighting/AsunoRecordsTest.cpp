/*
 * Checks the ASUNO schedule records and their byte form. A switch point packs into two bytes: the
 * first holds the contactor bits in its top three bits and the hour in its low five, and the
 * second holds the dimmer in its top two bits and the minute in its low six. Days gather points,
 * and a year's day list holds fixed month-by-day slots. The wire functions append these records to
 * a byte vector, or read them back from a position that moves only past whole records.
 */
#include "asuno/AsunoRecords.h"
#include "asuno/AsunoWire.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One setter case. It starts a point from the raw bytes `first` and `second`, applies `change` to
// it, and expects the bytes `wantFirst` and `wantSecond`; `what` names the case in failure output.
struct SwitchBytesCase {
    const char* what;
    uint8_t first, second;
    void (*change)(TAsunoSwitch&);
    uint8_t wantFirst, wantSecond;
};

TEST(AsunoSwitch, BuildsBothBytesFromItsParts) {
    // First byte 0xD2 is contactors 0xC0 OR hour 18 (0x12). Second byte 0x9E is dimmer 2 shifted
    // to 0x80, OR minute 30 (0x1E). Contactors 0xC0 has two bits set, so ContactorsOn gives 2.
    const TAsunoSwitch point(18, 30, 0xC0, 2);
    EXPECT_EQ(point.First(), 0xD2);
    EXPECT_EQ(point.Second(), 0x9E);
    EXPECT_EQ(point.GetHour(), 18);
    EXPECT_EQ(point.GetMinute(), 30);
    EXPECT_EQ(point.GetContactors(), 0xC0);
    EXPECT_EQ(point.GetDimmer(), 2);
    EXPECT_EQ(point.ContactorsOn(), 2);
    // Bits outside each field never leak into its neighbours.
    const TAsunoSwitch masked(0xFF, 0xFF, 0x1F, 7);
    // Hour 0xFF masks to 0x1F, and contactors 0x1F lose every bit outside the top three. Minute
    // 0xFF masks to 0x3F, and dimmer 7 keeps only its two low bits (3), giving 0xC0 | 0x3F.
    EXPECT_EQ(masked.First(), 0x1F);
    EXPECT_EQ(masked.Second(), 0xFF);
}

TEST(AsunoSwitch, EachSetterKeepsTheOtherFields) {
    // Hour 0x25 keeps only its low five bits, 5. Contactors 0x5F keep 0x40. Dimmer 5 keeps 1,
    // which lands as 0x40. Time 45000 days plus 465/1440 sets 07:45 whatever the day count, giving
    // minute 0x2D under dimmer bits 0x80. Time -2.25 is expected to give 06:00, not 18:00. A time
    // just short of 1.0 is expected to come out as 00:00.
    const SwitchBytesCase cases[] = {
        {"hour", 0xF2, 0x40, [](TAsunoSwitch& p) { p.SetHour(5); }, 0xE5, 0x40},
        {"hour out of range", 0xF2, 0x40, [](TAsunoSwitch& p) { p.SetHour(0x25); }, 0xE5, 0x40},
        {"minute", 0x12, 0xC5, [](TAsunoSwitch& p) { p.SetMinute(59); }, 0x12, 0xFB},
        {"contactors", 0xF2, 0x40, [](TAsunoSwitch& p) { p.SetContactors(0x20); }, 0x32, 0x40},
        {"contactors drop low bits", 0x92, 0x40, [](TAsunoSwitch& p) { p.SetContactors(0x5F); }, 0x52, 0x40},
        {"dimmer", 0x12, 0x7B, [](TAsunoSwitch& p) { p.SetDimmer(2); }, 0x12, 0xBB},
        {"dimmer wraps to two bits", 0x12, 0x3B, [](TAsunoSwitch& p) { p.SetDimmer(5); }, 0x12, 0x7B},
        {"time", 0xB2, 0x85, [](TAsunoSwitch& p) { p.SetTime(45000.0 + (7 * 60 + 45) / 1440.0); }, 0xA7, 0xAD},
        {"time before day 0", 0xB2, 0x85, [](TAsunoSwitch& p) { p.SetTime(-2.25); }, 0xA6, 0x80},
        {"time a hair before midnight", 0x00, 0x00, [](TAsunoSwitch& p) { p.SetTime(1.0 - 1e-10); }, 0x00, 0x00},
    };
    for (const auto& c : cases) {
        TAsunoSwitch point(c.first, c.second);
        // Each setter must rewrite only its own field, so the expected bytes keep the untouched
        // bits of the starting bytes.
        c.change(point);
        EXPECT_EQ(point.First(), c.wantFirst) << c.what;
        EXPECT_EQ(point.Second(), c.wantSecond) << c.what;
    }
}

TEST(AsunoSwitch, TimeIsTheHourAndMinuteAsADayFraction) {
    // Contactors and dimmer play no part: 18:30 is 1110 minutes of 1440. The second line shows
    // that midnight with every contactor bit set still reads 0.0.
    EXPECT_DOUBLE_EQ(TAsunoSwitch(18, 30, 0, 0).GetTime(), (18 * 60 + 30) / 1440.0);
    EXPECT_DOUBLE_EQ(TAsunoSwitch(0, 0, 0xE0, 3).GetTime(), 0.0);
}

// A switch list takes eight points at most.
TEST(AsunoSwitchList, RefusesTheNinthPointAndKeepsTheList) {
    TAsunoSwitchList list;
    for (int i = 0; i < 8; ++i) {
        // Add returns the index of the new point, so the eight adds return 0 to 7.
        EXPECT_EQ(list.Add(static_cast<uint8_t>(i), 0, 0x80, 0), i);
    }
    const TAsunoSwitchList before = list;
    // Both overloads refuse a ninth point: the one taking parts and the one taking two raw bytes.
    EXPECT_EQ(list.Add(20, 0, 0xE0, 1), -1);
    EXPECT_EQ(list.Add(0x14, 0x00), -1);
    // A refused add must leave the list equal to its copy taken before.
    EXPECT_EQ(list, before);
    list.Clear();
    // After Clear the list accepts points again from index 0. Raw bytes 0xD2 0x9E decode to the
    // same point as the parts 18, 30, 0xC0 and 2.
    EXPECT_EQ(list.Add(0xD2, 0x9E), 0);
    EXPECT_EQ(list.Items(0), TAsunoSwitch(18, 30, 0xC0, 2));
}

TEST(AsunoDayList, FillHoldsThe372SlotsInMonthThenDayOrder) {
    TAsunoDayList days;
    // This day is added before Fill, and the checks below expect it gone: every slot after Fill is
    // empty.
    days.Add(TAsunoDay(5, 5));
    days.Fill();
    // 12 months of 31 day slots each give 372, whatever the real length of each month.
    ASSERT_EQ(days.Count(), 372);
    for (int month = 0; month < 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
            const TAsunoDay& slot = days.Items(TAsunoDayList::SlotIndex(month, day));
            EXPECT_EQ(slot.Month, month);
            EXPECT_EQ(slot.Day, day);
            EXPECT_EQ(slot.Count(), 0);
        }
    }
    // SlotIndex is month * 31 + day - 1. February is month 1, so (1, 30) gives 31 + 29 = 60.
    EXPECT_EQ(TAsunoDayList::SlotIndex(1, 30), 60);  // 30 February has its slot
}

TEST(AsunoCorrectionList, HoldsAtMostTwenty) {
    TAsunoCorrectionList list;
    for (int i = 0; i < 20; ++i) {
        // Fields are month, day, hour, minute and a signed correction.
        EXPECT_EQ(list.Add({0, static_cast<uint8_t>(i + 1), 6, 0, -5}), i);
    }
    // The 21st add is refused with -1, and the first twenty stay in place.
    EXPECT_EQ(list.Add({11, 31, 18, 0, 10}), -1);
    EXPECT_EQ(list.Count(), 20);
    EXPECT_EQ(list.Items(19).Day, 20);
}

TEST(AsunoWire, AppendsDayAndCorrectionRecords) {
    TAsunoDay day(3, 15);
    day.Add(18, 30, 0xC0, 2);
    // Point 06:00 with no contactors and dimmer 0 encodes as 0x06 0x00.
    day.Add(6, 0, 0, 0);
    TAsunoCorrectionList corrections;
    corrections.Add({2, 3, 10, 30, -5});
    corrections.Add({11, 31, 0, 0, 127});

    Bytes payload;
    AppendDay(payload, day);
    // A day with no points is still written as three bytes: month, day and a count of 0.
    AppendDay(payload, TAsunoDay(0, 1));
    AppendCorrectionList(payload, corrections);
    // Each day is month, day and point count, followed by two bytes per point. Each correction is
    // five bytes, and its signed value is one byte: -5 goes out as 0xFB and 127 as 0x7F.
    EXPECT_EQ(payload, (Bytes{0x03, 0x0F, 0x02, 0xD2, 0x9E, 0x06, 0x00, 0x00, 0x01, 0x00,
                              0x02, 0x03, 0x0A, 0x1E, 0xFB, 0x0B, 0x1F, 0x00, 0x00, 0x7F}));
}

TEST(AsunoWire, DayListRoundTripsAllSlotsEmptyOnesIncluded) {
    TAsunoDayList days;
    days.Fill();
    days.Items(TAsunoDayList::SlotIndex(0, 1)).Add(17, 5, 0xE0, 0);
    days.Items(TAsunoDayList::SlotIndex(11, 31)).Add(8, 59, 0x00, 3);
    Bytes payload;
    AppendDayList(payload, days);
    // All 372 slots are written, each empty one as three bytes. The two filled slots carry one
    // point each, adding two bytes apiece.
    EXPECT_EQ(payload.size(), 372u * 3 + 2 * 2);

    size_t position = 0;
    // Reading must rebuild every slot, the empty ones included, and must consume the whole
    // payload.
    EXPECT_EQ(ReadDayList(payload, position), days);
    EXPECT_EQ(position, payload.size());
}

TEST(AsunoWire, ReadsADayRecord) {
    const Bytes answer{0x03, 0x0F, 0x02, 0xD2, 0x9E, 0x06, 0x00};
    size_t position = 0;
    const auto day = ReadDay(answer, position);
    ASSERT_TRUE(day);
    // Month numbers start at 0, so 3 is the fourth month.
    EXPECT_EQ(day->Month, 3);  // April
    EXPECT_EQ(day->Day, 15);
    ASSERT_EQ(day->Count(), 2);
    // KM1 | KM2 must equal the 0xC0 that the first byte 0xD2 carries above hour 18.
    EXPECT_EQ(day->Items(0), TAsunoSwitch(18, 30, TAsunoSwitch::KM1 | TAsunoSwitch::KM2, 2));
    EXPECT_EQ(day->Items(1), TAsunoSwitch(6, 0, 0, 0));
    EXPECT_EQ(position, answer.size());
}

TEST(AsunoWire, ReadDayKeepsMoreThanEightPoints) {
    // Month 0, day 1, and 12 points announced: more than a switch list's eight.
    Bytes answer{0x00, 0x01, 12};
    for (int i = 0; i < 12; ++i) {
        answer.push_back(static_cast<uint8_t>(i));
        answer.push_back(0);
    }
    size_t position = 0;
    const auto day = ReadDay(answer, position);
    ASSERT_TRUE(day);
    // ReadDay keeps all twelve decoded points rather than stopping at eight.
    EXPECT_EQ(day->Count(), 12);
    EXPECT_EQ(day->Items(11).GetHour(), 11);
}

TEST(AsunoWire, DayListStopsAtTheFirstRecordThatIsNotWhole) {
    struct Case {
        const char* what;
        Bytes answer;
        int wantDays;
        size_t wantPosition;
    };
    // The position is left at the start of the first record that is not whole. In the
    // three-announced case the first day takes five bytes, and the second day needs six point
    // bytes but has only five. In the last case the second day's one point has a single byte.
    const Case cases[] = {
        {"empty answer", {}, 0, 0},
        {"two bytes only", {0x00, 0x01}, 0, 0},
        {"point count without points", {0x00, 0x01, 0x01}, 0, 0},
        {"empty day then a stray byte", {0x00, 0x01, 0x00, 0x07}, 1, 3},
        {"three announced, two given",
         {0x00, 0x01, 0x01, 0x06, 0x00, 0x05, 0x1F, 0x03, 0xE0, 0x0C, 0x00, 0x12, 0x00},
         1,
         5},
        {"last point missing its second byte", {0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x06}, 1, 3},
    };
    for (const auto& c : cases) {
        size_t position = 0;
        // Records read before the broken one are kept; only the broken record and what follows it
        // are dropped.
        const TAsunoDayList days = ReadDayList(c.answer, position);
        EXPECT_EQ(days.Count(), c.wantDays) << c.what;
        EXPECT_EQ(position, c.wantPosition) << c.what;
    }
}

TEST(AsunoWire, ReadsCorrectionsUpToTwenty) {
    Bytes answer;
    for (int i = 0; i < 21; ++i) {
        // Each record is five bytes, and 0xFB is the signed -5.
        const Bytes record{2, static_cast<uint8_t>(i + 1), 10, 30, 0xFB};
        answer.insert(answer.end(), record.begin(), record.end());
    }
    answer.push_back(0x01);  // a stray byte after the records

    size_t position = 0;
    const TAsunoCorrectionList corrections = ReadCorrectionList(answer, position);
    // Twenty of the 21 records are taken, and reading stops there.
    ASSERT_EQ(corrections.Count(), 20);
    EXPECT_EQ(corrections.Items(0), (TCorrectionTime{2, 1, 10, 30, -5}));
    EXPECT_EQ(corrections.Items(19).Day, 20);
    // Twenty records of five bytes end at 100, so the 21st record and the stray byte stay unread.
    EXPECT_EQ(position, 100u);

    const Bytes four{1, 2, 3, 4};
    position = 0;
    // Four bytes are one short of a correction, so nothing is read and the position stays at 0.
    EXPECT_FALSE(ReadCorrection(four, position));
    EXPECT_EQ(ReadCorrectionList(four, position).Count(), 0);
    EXPECT_EQ(position, 0u);
}

}  // namespace
