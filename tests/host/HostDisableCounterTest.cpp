#include "host/HostDisableCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TCounterFixture {
    std::vector<bool> applied;
    THostDisableCounter counter{[this](bool enabled) { applied.push_back(enabled); }};
};

}  // namespace

// A wait window closing late must not enable the window under a dial window
// that still holds it.
TEST(HostDisableCounter, TheWindowComesBackOnlyWhenTheLastHolderLetsGo) {
    TCounterFixture f;
    f.counter.Hold();  // the wait window
    f.counter.Hold();  // the attempt window
    f.counter.Release();
    EXPECT_FALSE(f.counter.Enabled());
    f.counter.Release();
    EXPECT_TRUE(f.counter.Enabled());
    EXPECT_EQ(f.applied, (std::vector<bool>{false, true}));
}

TEST(HostDisableCounter, AReleaseWithoutAHoldChangesNothing) {
    TCounterFixture f;
    f.counter.Release();
    f.counter.Hold();
    EXPECT_EQ(f.counter.Holds(), 1);
    EXPECT_EQ(f.applied, (std::vector<bool>{false}));
}

TEST(HostDisableCounter, AHolderSayingTheSameTwiceHoldsOnceAndLetsGoWhenItGoes) {
    TCounterFixture f;
    f.counter.Hold();  // someone else
    {
        THostDisableHold plugin(f.counter);
        plugin.Set(true);
        plugin.Set(true);
        EXPECT_EQ(f.counter.Holds(), 2);
        plugin.Set(false);
        plugin.Set(false);
        EXPECT_EQ(f.counter.Holds(), 1);
        plugin.Set(true);
    }
    EXPECT_EQ(f.counter.Holds(), 1);
    EXPECT_FALSE(f.counter.Enabled());
}
