// A request whose every attempt runs out of time, through the host and the
// protocol over a serial line that takes the frames and sends nothing back,
// on a clock the test moves: the last attempt's time-out stays in the
// status bar and one log line names the station and the attempts.
#include "HostTestSupport.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct NoAnswerCase {
    const char* name;
    bool receiptsOff;
    bool answerExpected;
    QString status;   // left in the status bar when the request has ended
    QString logLine;  // the one log line, or none
};

class NoAnswer : public ::testing::TestWithParam<NoAnswerCase>, public THostFixture {};

TEST_P(NoAnswer, LeavesTheLastTimeOutAndOneLogLine) {
    const NoAnswerCase c = GetParam();
    host.State().ProtocolSettings = {1000, 2000, 3, 2};
    host.PortSettings().ReceiptsOff = c.receiptsOff;
    env.manualClock = true;
    env.onWait = [this] { env.ticks += 50; };
    env.fixedNow = QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9));
    TStancDescription station;
    station.Name = QStringLiteral("Стенд");
    station.Address = 0x1AAA;
    TSimpleOrbelineQuery query;
    query.Data = {0x00, 0x00};
    query.AnswerExpected = c.answerExpected;

    TDataReceiv answer;
    EXPECT_EQ(host.OpenChannel(station, query, answer), ocNoAnswer);

    ASSERT_FALSE(ui.statusTexts.empty());
    EXPECT_EQ(ui.statusTexts.back(), c.status);
    std::vector<std::pair<int, QString>> expectedLog;
    if (!c.logLine.isEmpty())
        expectedLog.push_back({1, c.logLine});
    EXPECT_EQ(ui.logs, expectedLog);
    EXPECT_EQ(ui.errors, std::vector<QString>{});
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NoAnswer,
    ::testing::Values(
        NoAnswerCase{"NoReceipt", false, true, QStringLiteral("Вышло время ожидания квитанции (Станция Стенд"),
                     QStringLiteral("05.03.2026 07:08:09 — 05.03.26 07:08:09: Вышло время ожидания квитанции "
                                    "(Станция Стенд), попыток: 3")},
        NoAnswerCase{"NoAnswerPacket", true, true, QStringLiteral("Вышло время ожидания пакета (Станция Стенд"),
                     QStringLiteral("05.03.2026 07:08:09 — 05.03.26 07:08:09: Вышло время ожидания пакета "
                                    "(Станция Стенд), попыток: 3")},
        // A restart or a power-off expects nothing back: delivered is done.
        NoAnswerCase{"NoneExpected", true, false, QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
