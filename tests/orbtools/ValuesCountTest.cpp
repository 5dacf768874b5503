// The values counters through the exports: the task, group, script and
// overall sums as the host reports its tasks, from one thread and from many.
#include "HostDoubles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct TSums {
    int32_t taskReady, taskTotal, jwlReady, jwlTotal, scriptReady, scriptTotal, allReady, allTotal;
    bool operator==(const TSums&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TSums& s) {
    return out << "task " << s.taskReady << "/" << s.taskTotal << ", jwl " << s.jwlReady << "/" << s.jwlTotal
               << ", script " << s.scriptReady << "/" << s.scriptTotal << ", all " << s.allReady << "/" << s.allTotal;
}

TSums SumsOf(int32_t script, int32_t jwl, const TUserTask& task) {
    return {GetTaskReadyValuesCount(script, jwl, &task),
            GetTaskTotalValuesCount(script, jwl, &task),
            GetJWLReadyValuesCount(script, jwl),
            GetJWLTotalValuesCount(script, jwl),
            GetScriptReadyValuesCount(script),
            GetScriptTotalValuesCount(script),
            GetAllReadyValuesCount(),
            GetAllTotalValuesCount()};
}

class ValuesCounters : public testing::Test {
protected:
    void SetUp() override { DeleteAllValuesCount(); }
    void TearDown() override { DeleteAllValuesCount(); }

    // Reports the task with the values count given.
    void Report(int32_t script, int32_t jwl, TUserTask& task, int32_t valuesCount) {
        ASSERT_TRUE(SetTaskvaluesCount(&task, valuesCount));
        ASSERT_TRUE(AddTaskValuesCount(script, jwl, &task));
    }
};

TEST_F(ValuesCounters, ReportsMoveValuesFromExpectedToReady) {
    TUserTask task(nullptr);
    Describe(task, {1, 2, 3, 4});
    TUserTask other(nullptr);
    Describe(other, {9});
    Report(1, 1, other, -5);  // a neighbour in the same group
    struct Step {
        int32_t valuesCount;
        TSums sums;
    } steps[] = {
        {-10, {0, 10, 0, 15, 0, 15, 0, 15}},
        {-10, {0, 10, 0, 15, 0, 15, 0, 15}},  // the expected number is replaced, not added
        {4, {4, 6, 4, 11, 4, 11, 4, 11}},
        {0, {4, 6, 4, 11, 4, 11, 4, 11}},
        // After ready values a new expected number replaces the one applied
        // before it, not what is left of it: the total is 6 again, not 10.
        {-10, {4, 6, 4, 11, 4, 11, 4, 11}},
        {6, {10, 0, 10, 5, 10, 5, 10, 5}},
        {-20, {10, 10, 10, 15, 10, 15, 10, 15}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "report " << step.valuesCount);
        Report(1, 1, task, step.valuesCount);
        EXPECT_EQ(SumsOf(1, 1, task), step.sums);
    }
}

TEST_F(ValuesCounters, DeletingTheLastChildTakesItsParentsAlong) {
    TUserTask a(nullptr);
    TUserTask b(nullptr);
    Describe(a, {1, 0, 0, 0, 0.0, 1.0});
    Describe(b, {1, 0, 0, 0, 0.0, 2.0});  // differs in the second moment alone: a task of its own
    Report(7, 1, a, -3);
    Report(7, 1, b, -4);
    Report(7, 2, b, -5);
    Report(8, 1, a, -6);
    EXPECT_EQ(GetJWLTotalValuesCount(7, 1), 7);
    EXPECT_EQ(GetAllTotalValuesCount(), 18);

    ASSERT_TRUE(DeleteTaskValuesCount(7, 1, &a));
    EXPECT_EQ(GetJWLTotalValuesCount(7, 1), 4);
    ASSERT_TRUE(DeleteTaskValuesCount(7, 1, &b));
    EXPECT_EQ(GetJWLTotalValuesCount(7, 1), 0);
    EXPECT_EQ(GetScriptTotalValuesCount(7), 5);
    DeleteJWLValuesCount(7, 2);  // the script's last group: the script goes too
    EXPECT_EQ(GetScriptTotalValuesCount(7), 0);
    EXPECT_EQ(GetAllTotalValuesCount(), 6);
    // The deleted nodes are gone, not just empty: reporting again starts afresh.
    Report(7, 2, b, 3);
    EXPECT_EQ(GetScriptReadyValuesCount(7), 3);
    EXPECT_EQ(GetScriptTotalValuesCount(7), -3);
    DeleteScriptValuesCount(7);
    EXPECT_EQ(GetAllTotalValuesCount(), 6);
    EXPECT_EQ(GetAllReadyValuesCount(), 0);
    DeleteAllValuesCount();
    EXPECT_EQ(GetAllTotalValuesCount(), 0);
}

TEST_F(ValuesCounters, UnknownNodesCountNothing) {
    TUserTask task(nullptr);
    EXPECT_EQ(GetScriptTotalValuesCount(42), 0);
    EXPECT_EQ(GetJWLReadyValuesCount(42, 1), 0);
    EXPECT_EQ(GetTaskTotalValuesCount(42, 1, &task), 0);
    EXPECT_EQ(GetTaskTotalValuesCount(42, 1, nullptr), 0);
    EXPECT_FALSE(AddTaskValuesCount(1, 1, nullptr));
    EXPECT_FALSE(DeleteTaskValuesCount(1, 1, nullptr));
    ASSERT_TRUE(DeleteTaskValuesCount(42, 1, &task));  // nothing there: nothing happens
    DeleteJWLValuesCount(42, 1);
    DeleteScriptValuesCount(42);
    EXPECT_EQ(GetAllTotalValuesCount(), 0);
}

TEST_F(ValuesCounters, CountsWrapInsteadOfOverflowing) {
    TUserTask task(nullptr);
    Report(1, 1, task, INT32_MIN);
    EXPECT_EQ(GetAllTotalValuesCount(), INT32_MIN);
    Report(1, 1, task, INT32_MAX);
    EXPECT_EQ(GetAllReadyValuesCount(), INT32_MAX);
}

TEST_F(ValuesCounters, EightThreadsEndWithExactSums) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread owns its task (a host locks a task it shares) and
            // works in its own group and in one group shared by all.
            TUserTask task(nullptr);
            Describe(task, {t});
            for (int round = 0; round < kRounds; ++round) {
                SetTaskvaluesCount(&task, -100);
                AddTaskValuesCount(1, t, &task);
                AddTaskValuesCount(2, 0, &task);
                SetTaskvaluesCount(&task, 1);
                AddTaskValuesCount(1, t, &task);
                AddTaskValuesCount(2, 0, &task);
                (void)GetAllTotalValuesCount();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Per task node: ready counts every +1; total is 100 less every ready value.
    constexpr int32_t kReady = kRounds;
    constexpr int32_t kTotal = 100 - kRounds;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(GetJWLReadyValuesCount(1, t), kReady);
        EXPECT_EQ(GetJWLTotalValuesCount(1, t), kTotal);
    }
    EXPECT_EQ(GetJWLReadyValuesCount(2, 0), kThreads * kReady);
    EXPECT_EQ(GetScriptTotalValuesCount(2), kThreads * kTotal);
    EXPECT_EQ(GetAllReadyValuesCount(), 2 * kThreads * kReady);
    EXPECT_EQ(GetAllTotalValuesCount(), 2 * kThreads * kTotal);
}

}  // namespace
