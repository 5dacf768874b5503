// Task values through the exports, on the host's own task objects.
#include "HostDoubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

namespace {

// The base time every value in these tests sits at or near; offsets from it are whole or
// fractional multiples of kSecond.
constexpr double kDay = 45000.0;

TEST(TaskObjects, ItemsStaySortedAndValuesAreCountedInTheirTask) {
    TUserTask task(nullptr);
    // Key 10 comes twice, and the second time the existing item is found rather than a new one
    // made. That leaves 3 items, kept in ascending order 10, 20, 30, so key 20 is at index 1 and
    // the absent key 25 gives -1.
    for (int32_t key : {30, 10, 20, 10})
        task.FindOrAddItem(key);
    ASSERT_EQ(task.Count(), 3);
    EXPECT_EQ(task.Items(0).Key(), 10);
    EXPECT_EQ(task.Items(2).Key(), 30);
    EXPECT_EQ(task.IndexOfKey(20), 1);
    EXPECT_EQ(task.IndexOfKey(25), -1);

    TTaskItem& item = task.Items(0);
    // Each AddValue raises the owning task's ValuesCount, not just the item's own count, so three
    // additions give 3.
    item.AddValue(kDay);
    item.AddValue(kDay + 0.4 * kSecond);
    item.AddValue(kDay + 2 * kSecond);
    EXPECT_EQ(task.ValuesCount, 3);
    EXPECT_EQ(item.IndexOfDate(kDay + 0.49 * kSecond), 0);  // the first within half a second
    // The value at 0.8 s is 0.8 s from the first value but only 0.4 s from the second, so index 1
    // wins. At 2.6 s the nearest value, at 2 s, is 0.6 s away, beyond the half second, so the
    // result is -1.
    EXPECT_EQ(item.IndexOfDate(kDay + 0.8 * kSecond), 1);
    EXPECT_EQ(item.IndexOfDate(kDay + 2.6 * kSecond), -1);
    // Delete lowers the task's ValuesCount with the value, from 3 to 2; Clear below does not.
    item.Delete(1);
    EXPECT_EQ(task.ValuesCount, 2);
    item.Clear();  // frees the values, the count stays
    EXPECT_EQ(task.ValuesCount, 2);
}

TEST(CopyReadyValues, ValuesWithinHalfASecondMeetInOneValue) {
    TUserTask source(nullptr);
    TUserTask destination(nullptr);
    TTaskItem& from = source.Items(source.FindOrAddItem(5));
    // True marks a value ready, which is what CopyReadyValues selects. The last argument comes
    // back as HostData[0], as the later tests read it.
    AddMarkedValue(from, kDay, true, 1);
    AddMarkedValue(from, kDay + 0.3 * kSecond, true, 2);
    AddMarkedValue(from, kDay + 10 * kSecond, false, 3);

    // False keeps the source as it is. The two ready values, 0.3 s apart, land on one destination
    // value. The value at 10 s is not ready and is not copied.
    ASSERT_TRUE(CopyReadyValues(&source, &destination, false));
    ASSERT_EQ(destination.Count(), 1);
    const TTaskItem& to = destination.Items(0);
    ASSERT_EQ(to.Count(), 1);
    // The second value was copied whole over the first, time stamp included.
    EXPECT_EQ(std::memcmp(&to.Values(0), &from.Values(1), sizeof(TTaskValueRec)), 0);
    EXPECT_EQ(destination.ValuesCount, 1);
    EXPECT_EQ(source.Count(), 1);
    EXPECT_EQ(from.Count(), 3);
}

TEST(CopyReadyValues, RemoveTakesReadyValuesAndEmptyItemsOutOfTheSource) {
    TUserTask source(nullptr);
    TUserTask destination(nullptr);
    TTaskItem& allReady = source.Items(source.FindOrAddItem(1));
    AddMarkedValue(allReady, kDay, true, 1);
    AddMarkedValue(allReady, kDay + kSecond, true, 2);
    source.FindOrAddItem(2);  // no values at all
    TTaskItem& mixed = source.Items(source.FindOrAddItem(3));
    AddMarkedValue(mixed, kDay, false, 3);
    AddMarkedValue(mixed, kDay + kSecond, true, 4);
    const int32_t countBefore = source.ValuesCount;

    // True removes what was copied. Item 1 loses both values and goes, and the empty item 2 goes
    // too. Item 3 keeps only its unready value, tagged 3, so the source count drops by 3.
    ASSERT_TRUE(CopyReadyValues(&source, &destination, true));
    ASSERT_EQ(source.Count(), 1);
    EXPECT_EQ(source.Items(0).Key(), 3);
    ASSERT_EQ(source.Items(0).Count(), 1);
    EXPECT_EQ(source.Items(0).Values(0).HostData[0], 3);
    EXPECT_EQ(source.ValuesCount, countBefore - 3);
    // Items without ready values are not made in the destination.
    ASSERT_EQ(destination.Count(), 2);
    EXPECT_EQ(destination.Items(0).Count(), 2);
    // Item 1's two values are a whole second apart, so both stay as separate values.
    EXPECT_EQ(destination.Items(1).Count(), 1);
    EXPECT_EQ(destination.ValuesCount, 3);
}

TEST(CopyReadyValues, IntoItselfOverwritesInPlaceAndEnds) {
    TUserTask task(nullptr);
    TTaskItem& item = task.Items(task.FindOrAddItem(1));
    AddMarkedValue(item, kDay, true, 1);
    // The kDay value finds itself and is overwritten in place, while the NaN value finds no match
    // and is appended. That takes the item from 2 values to 3.
    AddMarkedValue(item, std::numeric_limits<double>::quiet_NaN(), true, 2);  // matches nothing, not even itself
    ASSERT_TRUE(CopyReadyValues(&task, &task, false));
    EXPECT_EQ(item.Count(), 3);
    // Every value is now ready, so removing them empties the item, which is then dropped, and the
    // call returns with no items left.
    ASSERT_TRUE(CopyReadyValues(&task, &task, true));
    EXPECT_EQ(task.Count(), 0);
}

TEST(CopyAllValues, AppendsEveryValueWithoutMatchingTimes) {
    TUserTask source(nullptr);
    TUserTask destination(nullptr);
    TTaskItem& from = source.Items(source.FindOrAddItem(7));
    AddMarkedValue(from, kDay, false, 1);
    AddMarkedValue(from, kDay + kSecond, true, 2);
    source.FindOrAddItem(8);
    AddMarkedValue(destination.Items(destination.FindOrAddItem(7)), kDay, false, 9);

    // CopyAllValues never matches on time: the source's kDay value is appended beside the
    // destination's own kDay value, tagged 9, ready or not.
    ASSERT_TRUE(CopyAllValues(&source, &destination));
    ASSERT_EQ(destination.Count(), 2);  // the empty item is made too
    const TTaskItem& to = destination.Items(0);
    ASSERT_EQ(to.Count(), 3);
    EXPECT_EQ(to.Values(0).HostData[0], 9);
    EXPECT_EQ(std::memcmp(&to.Values(1), &from.Values(0), sizeof(TTaskValueRec)), 0);
    EXPECT_EQ(std::memcmp(&to.Values(2), &from.Values(1), sizeof(TTaskValueRec)), 0);
    EXPECT_EQ(destination.ValuesCount, 3);
    EXPECT_EQ(destination.Items(1).Count(), 0);

    // The source and destination are the same task here, yet only its 3 values are appended,
    // giving 6; the appended copies are not copied again.
    ASSERT_TRUE(CopyAllValues(&destination, &destination));
    EXPECT_EQ(to.Count(), 6);  // a task copied into itself doubles once
}

TEST(InModify, AKeyNoItemHasFlagsEveryValue) {
    struct Case {
        const char* what;
        int32_t key;
        int flaggedInFirst;
        int flaggedInSecond;
    } cases[] = {
        {"one item", 2, 0, 2},
        {"no such item", 99, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCSUserTask task(nullptr);
        AddMarkedValue(task.Items(task.FindOrAddItem(1)), kDay, false, 1);
        TTaskItem& second = task.Items(task.FindOrAddItem(2));
        AddMarkedValue(second, kDay, false, 2);
        AddMarkedValue(second, kDay + kSecond, false, 3);
        second.Values(1).Flags = 0x01;
        // Bit 0x02 marks a value. Key 2 marks only that item's two values. Key 99 names no item,
        // so every value in the task is marked, one in the first item and two in the second.
        ASSERT_TRUE(SetAllTaskValuesInModify(&task, c.key));
        const auto flagged = [](const TTaskItem& item) {
            int count = 0;
            for (int32_t i = 0; i < item.Count(); ++i)
                count += (item.Values(i).Flags & 0x02) ? 1 : 0;
            return count;
        };
        EXPECT_EQ(flagged(task.Items(0)), c.flaggedInFirst);
        EXPECT_EQ(flagged(task.Items(1)), c.flaggedInSecond);
        EXPECT_EQ(second.Values(1).Flags, 0x03);  // the other bits stay
    }
}

TEST(TaskDescriptions, EveryIdentifyingFieldCountsAndNothingElse) {
    // Four keys, two moments and a kind: these are the fields the cases below count as
    // identifying.
    const TTaskKeys base{1, 2, 3, 4, 45000.25, 45001.5, 6};
    struct Case {
        const char* what;
        void (*change)(TUserTask&);
        bool equal;
    } cases[] = {
        {"same", [](TUserTask&) {}, true},
        {"first key", [](TUserTask& t) { t.Data.FirstKey++; }, false},
        {"second key", [](TUserTask& t) { t.Data.SecondKey++; }, false},
        {"third key", [](TUserTask& t) { t.Data.ThirdKey++; }, false},
        {"fourth key", [](TUserTask& t) { t.Data.FourthKey++; }, false},
        {"first moment, by a millisecond", [](TUserTask& t) { t.Data.FirstMoment += 1.0 / 86400000; }, false},
        {"second moment", [](TUserTask& t) { t.Data.SecondMoment = 0; }, false},
        {"kind", [](TUserTask& t) { t.Data.Kind = 0; }, false},
        {"caption", [](TUserTask& t) { t.Data.Caption = "другая"; }, true},
        {"the host's bytes", [](TUserTask& t) { t.Data.HostData[3] = 9; }, true},
        {"values count", [](TUserTask& t) { t.ValuesCount = 5; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUserTask a(nullptr);
        TUserTask b(nullptr);
        Describe(a, base);
        Describe(b, base);
        c.change(b);
        // The caption, the host's bytes and ValuesCount are left out of the comparison; every
        // other change makes the tasks unequal.
        EXPECT_EQ(DataOfTasksAreEqual(&a, &b), c.equal);
    }
    TUserTask a(nullptr);
    // A null task is never equal to anything.
    EXPECT_FALSE(DataOfTasksAreEqual(&a, nullptr));
}

TEST(CopyTaskOnly, GivesTheDescriptionAndTheLoggerButNoValues) {
    TRecordingLogger logger;
    TCSUserTask task(&logger);
    Describe(task, {1, 2, 3, 4, 5.5, 6.5, 7});
    task.Data.Caption = "Опрос";
    AddMarkedValue(task.Items(task.FindOrAddItem(1)), kDay, true, 1);
    // The caller owns the copy; the unique_ptr deletes it. The copy points at the same logger
    // object.
    std::unique_ptr<TUserTask> copy(CopyTaskOnly(&task));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Count(), 0);
    EXPECT_EQ(copy->ValuesCount, 0);
    EXPECT_EQ(copy->Logger(), &logger);
    EXPECT_EQ(copy->Data.Caption, "Опрос");
    EXPECT_TRUE(DataOfTasksAreEqual(copy.get(), &task));
    // A null task gives a null copy.
    EXPECT_EQ(CopyTaskOnly(nullptr), nullptr);
}

TEST(TaskExports, RefuseMissingObjects) {
    TUserTask task(nullptr);
    // Every export given a null task returns false and does nothing.
    EXPECT_FALSE(SetAllTaskItemValuesInModify(nullptr));
    EXPECT_FALSE(SetAllTaskValuesInModify(nullptr, 1));
    EXPECT_FALSE(CopyReadyValues(nullptr, &task, true));
    EXPECT_FALSE(CopyAllValues(&task, nullptr));
    EXPECT_FALSE(SetTaskvaluesCount(nullptr, 3));
    // SetTaskvaluesCount stores any value as given, a negative one included.
    ASSERT_TRUE(SetTaskvaluesCount(&task, -12));
    EXPECT_EQ(task.ValuesCount, -12);
}

}  // namespace
