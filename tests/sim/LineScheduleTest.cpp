// The paced line's schedule: twelve bits a byte, one chunk after another,
// times kept absolute.
#include "LineSchedule.h"

#include <gtest/gtest.h>

namespace {

TEST(LineSchedule, ChunksCrossOneAfterAnotherAtTwelveBitsAByte) {
    struct Step {
        int64_t readyNs;
        size_t count;
        int64_t crossedNs;
    };
    struct Case {
        const char* name;
        int baud;
        std::vector<Step> steps;
    } cases[] = {
        {"an idle line", 9600, {{1000, 8, 1000 + 10000000}}},
        {"a chunk queued behind another", 9600, {{0, 8, 10000000}, {5000000, 4, 15000000}}},
        {"a chunk after the line went idle", 9600, {{0, 8, 10000000}, {20000000, 1, 21250000}}},
        // 115200 baud: 104166.67 ns a byte; a thousand one-byte chunks back to
        // back end where one chunk of a thousand bytes ends, give or take the
        // rounding of each.
        {"no drift", 115200, {{0, 1000, 104166667}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLineSchedule line(c.baud);
        for (const Step& step : c.steps)
            EXPECT_EQ(line.Crossed(step.readyNs, step.count), step.crossedNs);
    }
    TLineSchedule line(115200);
    int64_t last = 0;
    for (int i = 0; i < 1000; ++i)
        last = line.Crossed(0, 1);
    EXPECT_NEAR(double(last), 104166667.0, 1000.0);
    line.Reset();
    EXPECT_EQ(line.Crossed(5, 0), 5) << "a reset line is idle";
}

}  // namespace
