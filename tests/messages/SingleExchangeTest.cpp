// A request that expects no answer is exchanged once through the link host,
// however many attempts the settings allow; answered requests keep theirs.
#include "../host/HostTestSupport.h"

#include "messages/TC65.h"

#include <gtest/gtest.h>

namespace {

struct SingleExchangeTest : ::testing::Test, THostFixture {
    int exchanges = 0;
    TSelectedState state;

    SingleExchangeTest() {
        host.State().ProtocolSettings.DataAttempts = 5;
        // Every exchange ends as a delivered request without an answer does.
        host.SetExchangeStep([this](const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv& answer) {
            ++exchanges;
            answer.Result = 0;
        });
    }
};

TEST_F(SingleExchangeTest, RequestsByWhetherAnAnswerIsExpected) {
    const struct {
        uint8_t kind, code;
        int exchanges;
    } cases[] = {
        {3, 1, 1},  {3, 2, 1}, {3, 4, 1}, {3, 7, 1}, {3, 9, 1}, {3, 13, 1},
        {3, 14, 1}, {4, 0, 1}, {9, 0, 1}, {3, 0, 5}, {6, 1, 5},
    };
    for (const auto& c : cases) {
        exchanges = 0;
        EXPECT_EQ(ExecuteCommand({c.kind, c.code}, host, state), nullptr);
        EXPECT_EQ(exchanges, c.exchanges) << int(c.kind) << "/" << int(c.code);
    }
}

}  // namespace
