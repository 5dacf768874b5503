/*
 * Checks that TTickClock keeps a growing double reading across the wrap of its 32-bit counter, and
 * that a deadline counts as passed only once the reading goes beyond it.
 */
#include "TickClock.h"

#include <gtest/gtest.h>

TEST(TickClock, AccumulatesAcrossTheCounterWrap) {
    uint32_t ticks = 0xFFFFFFF0u;
    TTickClock clock([&] { return ticks; });
    EXPECT_EQ(clock.Now(), double(0xFFFFFFF0u));  // the first reading is the counter itself
    ticks = 0x10;                                 // wrapped: 0x20 ms later
    EXPECT_EQ(clock.Now(), double(0xFFFFFFF0u) + 0x20);
    ticks = 0x15;
    EXPECT_EQ(clock.Now(), double(0xFFFFFFF0u) + 0x25);
}

TEST(TickClock, DeadlineIsPassedOnlyAfterItsMoment) {
    uint32_t ticks = 100;
    TTickClock clock([&] { return ticks; });
    // Deadline(50) taken at a reading of 100 lies at 150, so a reading of exactly 150 is not yet
    // past and 151 is.
    const double deadline = clock.Deadline(50);
    ticks = 150;
    EXPECT_FALSE(clock.DeadlinePassed(deadline));
    ticks = 151;
    EXPECT_TRUE(clock.DeadlinePassed(deadline));
}
