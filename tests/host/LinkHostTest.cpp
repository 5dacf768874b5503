// The link host's own operations: flags, settings, progress, log lines,
// the password and OpenChannel with its retries and command enabling.
#include "HostTestSupport.h"

#include "host/HostTrace.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the host's own operations; the host, ui and env members the tests use come from
// THostFixture.
class LinkHostTest : public ::testing::Test, public THostFixture {};

// One row of the port-type table: the port type and the receipts-off flag go in, and GetTimeouts
// must produce the receipt sends and receipt time-out. In these rows, a send count of -1 with a
// time-out of 0 means no receipt is awaited at all.
struct TimeoutCase {
    TPortType portType;
    bool receiptsOff;
    int32_t receiptSends;
    double receiptTimeout;
};

class LinkHostTimeouts : public LinkHostTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(LinkHostTimeouts, ChooseTheReceiptPolicyOfThePortType) {
    const TimeoutCase c = GetParam();
    // The field order is receipt time-out, data time-out, data attempts, receipt sends, as the
    // checks below show: 5000 ms per receipt, 30000 ms per data packet, 3 attempts, 5 receipt
    // sends.
    host.State().ProtocolSettings = {5000, 30000, 3, 5};
    host.PortSettings().PortType = c.portType;
    host.PortSettings().ReceiptsOff = c.receiptsOff;

    TProtocolSettings settings;
    // GetTimeouts fills a caller's copy. The last check shows the host's global record keeps its 5
    // sends even when the copy gets -1 or 1.
    host.GetTimeouts(settings);

    EXPECT_EQ(settings.ReceiptSends, c.receiptSends);
    EXPECT_EQ(settings.ReceiptTimeout, c.receiptTimeout);
    EXPECT_EQ(settings.DataTimeout, 30000);
    EXPECT_EQ(settings.DataAttempts, 3);
    EXPECT_EQ(host.State().ProtocolSettings.ReceiptSends, 5);  // the global record stays as it is
}

// The pipe server's far end delivers or fails by itself: one send, one long
// wait. Port types without a line yet await nothing.
INSTANTIATE_TEST_SUITE_P(PortTypes, LinkHostTimeouts,
                         ::testing::Values(TimeoutCase{TPortType::Serial, false, 5, 5000},  //
                                           TimeoutCase{TPortType::Serial, true, -1, 0},     //
                                           TimeoutCase{TPortType::VirtualClient, false, -1, 0},
                                           TimeoutCase{TPortType::VirtualServer, false, 1, 25000},
                                           TimeoutCase{TPortType::ComServer, false, -1, 0},  //
                                           TimeoutCase{TPortType::Tcp, false, -1, 0}));

// Drives ChooseReceiptWait directly, without a host, for each wait policy and receipts-off flag.
// The one long wait of 25000 ms equals the total of five per-frame waits of 5000 ms.
TEST(ReceiptWait, SetsTheProtocolsReceiptFields) {
    const struct {
        TReceiptWait wait;
        bool receiptsOff;
        int32_t receiptSends;
        double receiptTimeout;
        // The default applies to every row that gives only four values. The last two one-long-wait
        // rows override it with 0 and -3 sends.
        int32_t sendsSet = 5;  // "NPovtorTicket"
    } cases[] = {
        {TReceiptWait::PerFrame, false, 5, 5000},
        {TReceiptWait::PerFrame, true, -1, 0},
        {TReceiptWait::OneLongWait, false, 1, 25000},
        {TReceiptWait::OneLongWait, true, 1, 25000},  // "CommTicketOff" belongs to per-frame receipts
        // No sends set means no receipts, not a wait of 0 ms that fails every exchange.
        {TReceiptWait::OneLongWait, false, -1, 0, 0},
        {TReceiptWait::OneLongWait, false, -1, 0, -3},
        {TReceiptWait::None, false, -1, 0},
    };
    // Each row starts from a fresh settings record, so one row's result cannot leak into the next.
    for (const auto& c : cases) {
        // Labels a failure with the policy's number, the flag and the configured sends, since the
        // rows have no names.
        SCOPED_TRACE(testing::Message() << int(c.wait) << " off " << c.receiptsOff << " sends " << c.sendsSet);
        TProtocolSettings settings{5000, 30000, 3, c.sendsSet};
        ChooseReceiptWait(c.wait, c.receiptsOff, settings);
        EXPECT_EQ(settings.ReceiptSends, c.receiptSends);
        EXPECT_EQ(settings.ReceiptTimeout, c.receiptTimeout);
        EXPECT_EQ(settings.DataTimeout, 30000);
        EXPECT_EQ(settings.DataAttempts, 3);
    }
}

// What the console and the dial-up ask of the chosen line instead of its
// port type: the serial line opens at start and carries the userware start
// and a modem or a dial-out device, a TCP connection follows the station's
// address, the virtual port carries the line events of the far end's modem,
// the COM server a dial-out device, a port type without a line offers
// nothing.
TEST_F(LinkHostTest, EachLineAnswersWhatItCanDo) {
    // One row per port type, covering the abilities LineAbilities reports and the dial-up kind. In
    // these rows CarriesDialUp is true exactly where DialUp is not None.
    const struct {
        TPortType portType;
        bool opensAtStart, followsStationAddress, reachesModule, carriesDialUp;
        TDialUp dialUp;
    } cases[] = {
        {TPortType::Serial, true, false, true, true, TDialUp::ModemOrDevice},
        {TPortType::Tcp, false, true, false, false, TDialUp::None},
        {TPortType::VirtualClient, false, false, false, true, TDialUp::FarProgram},
        {TPortType::VirtualServer, false, false, false, true, TDialUp::FarProgram},
        {TPortType::ComServer, false, false, false, true, TDialUp::DialOutDevice},
        {TPortType{77}, false, false, false, false, TDialUp::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.portType));
        host.PortSettings().PortType = c.portType;
        // LineAbilities reads PortSettings().PortType when it is called, so changing the type
        // between rows is enough. GetDialUp must agree with the abilities' DialUp.
        const TTransportAbilities abilities = host.LineAbilities();
        EXPECT_EQ(abilities.OpensAtStart, c.opensAtStart);
        EXPECT_EQ(abilities.FollowsStationAddress, c.followsStationAddress);
        EXPECT_EQ(abilities.ReachesModule, c.reachesModule);
        EXPECT_EQ(abilities.CarriesDialUp(), c.carriesDialUp);
        EXPECT_EQ(abilities.DialUp, c.dialUp);
        EXPECT_EQ(host.GetDialUp(), c.dialUp);
    }
}

// SetProgress clamps its value to 0..100 before it reaches the ui, and records one value per call:
// -20 becomes 0 and 250 becomes 100.
TEST_F(LinkHostTest, ProgressStaysWithinZeroToHundred) {
    for (const int percent : {-20, 0, 57, 100, 250})
        host.SetProgress(percent);
    EXPECT_EQ(ui.progress, (std::vector<int>{0, 0, 57, 100, 100}));
}

// The time comes from env.fixedNow, not the system clock, so the prefix is exact.
TEST_F(LinkHostTest, LogLineCarriesDateAndTimeBeforeTheText) {
    env.fixedNow = QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9));
    // The percent sign and %1 must come out literally, so the text is not used as a format
    // pattern.
    host.AddLogLine(QStringLiteral("100% %1 done"));
    ASSERT_EQ(ui.logs.size(), 1u);
    EXPECT_EQ(ui.logs[0].first, 1);
    // The prefix is the date as dd.MM.yyyy and the time as HH:mm:ss, then a dash and the text
    // unchanged.
    EXPECT_EQ(ui.logs[0].second, QStringLiteral("05.03.2026 07:08:09 — 100% %1 done"));
}

// The Stop command runs only when SetAbort is called while the abort flag is already set. Setting
// it from clear runs nothing, and clearing an already clear flag runs nothing.
TEST_F(LinkHostTest, SetAbortRunsStopOnlyWhenAnAbortIsLeftOver) {
    host.SetAbort(true);
    EXPECT_EQ(ui.stopCommands, 0);
    EXPECT_TRUE(host.GetAbort());

    bool abortSeenByStop = false;
    ui.onStop = [&] { abortSeenByStop = host.GetAbort(); };
    host.SetAbort(false);
    EXPECT_EQ(ui.stopCommands, 1);
    EXPECT_TRUE(abortSeenByStop);  // Stop runs before the flag changes
    EXPECT_FALSE(host.GetAbort());

    host.SetAbort(false);
    EXPECT_EQ(ui.stopCommands, 1);
}

// Stop runs from the second call, and its own SetAbort(true) finds the flag set again. It must not
// start Stop a second time, so the count stays at 1.
TEST_F(LinkHostTest, StopCommandThatSetsTheAbortItselfRunsOnce) {
    ui.onStop = [&] { host.SetAbort(true); };
    host.SetAbort(true);
    host.SetAbort(true);
    EXPECT_EQ(ui.stopCommands, 1);
    EXPECT_TRUE(host.GetAbort());
}

// AskPassword(false) shows the dialog only while no password has been accepted. A refused dialog
// returns false and stores nothing, a confirmed one stores the number typed, and AskPassword(true)
// shows the dialog again regardless.
TEST_F(LinkHostTest, AskPasswordShowsTheDialogUnlessAlreadyEntered) {
    ui.confirmPassword = false;
    EXPECT_FALSE(host.AskPassword(false));
    EXPECT_EQ(ui.passwordDialogs, 1);

    ui.confirmPassword = true;
    ui.passwordToEnter = 4321;
    EXPECT_TRUE(host.AskPassword(false));
    EXPECT_EQ(host.GetPasswordPtr()->Password, 4321);
    EXPECT_EQ(ui.passwordDialogs, 2);

    EXPECT_TRUE(host.AskPassword(false));
    EXPECT_EQ(ui.passwordDialogs, 2);
    EXPECT_TRUE(host.AskPassword(true));
    EXPECT_EQ(ui.passwordDialogs, 3);
}

// A route set-up that completes the station and counts its calls.
class TCountingRoute : public IRouteSetup {
public:
    // Counts each call and writes a fixed address into the station. This lets the exchange step
    // check that it got the station the route set-up completed, not the empty one passed to
    // OpenChannel.
    bool OpenRoute(TStancDescription& station) override {
        ++opens;
        station.Address = 0x12AA;
        return succeeds;
    }
    // Counted so HangUp can be checked to close the route exactly once.
    void CloseRoute() override { ++closes; }

    bool succeeds = true;
    int opens = 0;
    int closes = 0;
};

// What one scripted exchange does to the answer and the flags.
struct TExchangeScript {
    // Copied into answer.Result after the exchange.
    int32_t result = 0;
    // The answer gets this many bytes plus one leading byte.
    int answerBytes = 0;
    // Written to LinkAbort and LineLost after the exchange, as an abort or a line loss during it
    // would leave them.
    bool abort = false;
    bool lineLost = false;
};

// One scripted OpenChannel run. The expected counts are calls of the exchange step and Stop
// commands.
struct OpenChannelCase {
    const char* name;
    int32_t dataAttempts;
    std::vector<TExchangeScript> exchanges;
    bool autoPoll;
    int expectedResult;
    int expectedExchanges;
    int expectedStops;
};

class LinkHostOpenChannel : public LinkHostTest, public ::testing::WithParamInterface<OpenChannelCase> {};

TEST_P(LinkHostOpenChannel, EndsWithTheResultOfItsExchanges) {
    const OpenChannelCase c = GetParam();
    TCountingRoute route;
    host.SetRouteSetup(&route);
    host.State().ProtocolSettings.DataAttempts = c.dataAttempts;
    host.State().SelectedState.AutoPoll = c.autoPoll;
    int exchanges = 0;
    // Each call plays the next scripted step. If OpenChannel makes more exchanges than scripted,
    // the at() call throws and the test fails.
    host.SetExchangeStep([&](const TStancDescription& station, const TSimpleOrbelineQuery&, TDataReceiv& answer) {
        EXPECT_EQ(station.Address, 0x12AA);  // the station completed by the route set-up
        // The view commands must already be disabled when an exchange runs.
        EXPECT_EQ(ui.viewCommands.back(), false);
        const TExchangeScript& step = c.exchanges.at(exchanges++);
        answer.Data.assign(1 + step.answerBytes, 0x55);
        answer.Result = step.result;
        host.State().LinkAbort = step.abort;
        host.State().LineLost = step.lineLost;
    });

    // The answer starts with leftover bytes and a stale result, so the checks below show that
    // OpenChannel rebuilds it: Result always ends as the data size minus one.
    TDataReceiv answer{{9, 9, 9}, 77};
    const int result = host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, answer);

    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(exchanges, c.expectedExchanges);
    EXPECT_EQ(ui.stopCommands, c.expectedStops);
    EXPECT_EQ(answer.Result, static_cast<int32_t>(answer.Data.size()) - 1);
    // OpenChannel leaves both the abort flag and LineLost cleared on return, even when the script
    // set them.
    EXPECT_FALSE(host.GetAbort());
    EXPECT_FALSE(host.State().LineLost);
    // The view commands are disabled once before the first exchange and enabled once after the
    // last.
    EXPECT_EQ(ui.viewCommands, (std::vector<bool>{false, true}));
    // Each exchange clears the status text once and resets the progress to 0 once.
    EXPECT_EQ(ui.statusTexts, std::vector<QString>(c.expectedExchanges, QString()));
    EXPECT_EQ(ui.progress, std::vector<int>(c.expectedExchanges, 0));
    EXPECT_EQ(route.opens, 1);
}

// A result of 0 counts as no answer and is retried while attempts remain. A negative result ends
// at once as a failure. With DataAttempts of -1 a single try is made. An abort wins over a 4-byte
// answer, and a line loss with the abort also set gives ocLineLost without Stop. With auto-poll,
// running out of attempts also runs no Stop.
INSTANTIATE_TEST_SUITE_P(
    Results, LinkHostOpenChannel,
    ::testing::Values(OpenChannelCase{"AnswerAtTheSecondTry", 5, {{0}, {10, 10}}, false, ocAnswered, 2, 0},
                      OpenChannelCase{"FailureNotRetried", 5, {{-1}}, false, ocFailed, 1, 1},
                      OpenChannelCase{"AttemptsUsedUp", 3, {{0}, {0}, {0}}, false, ocNoAnswer, 3, 1},
                      OpenChannelCase{"OneTryWhenAttemptsAreMinusOne", -1, {{0}}, false, ocNoAnswer, 1, 1},
                      OpenChannelCase{"UserAbort", 5, {{0, 0, true}}, false, ocAborted, 1, 1},
                      OpenChannelCase{"AbortWinsOverAnAnswer", 5, {{4, 4, true}}, false, ocAborted, 1, 1},
                      OpenChannelCase{"LineLostRunsNoStop", 5, {{0, 0, true, true}}, false, ocLineLost, 1, 0},
                      OpenChannelCase{"AutoPollRunsNoStop", 2, {{0}, {0}}, true, ocNoAnswer, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Result counts the answer bytes after the leading one, so 10 means 11 data bytes.
TEST_F(LinkHostTest, AnswerOfTenBytesLeavesResultTenAndElevenDataBytes) {
    host.SetExchangeStep([](const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv& answer) {
        answer.Data.resize(11);
        answer.Result = 10;
    });
    TDataReceiv answer;
    EXPECT_EQ(host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, answer), ocAnswered);
    EXPECT_EQ(answer.Result, 10);
    EXPECT_EQ(answer.Data.size(), 11u);
}

// Snapshots the ui's buttons inside the exchange. During it only Stop is enabled; afterwards every
// button except Stop is enabled again.
TEST_F(LinkHostTest, CommandsAreDisabledAroundTheExchangeAndRestored) {
    std::map<TToolButton, bool> during;
    host.SetExchangeStep([&](const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv& answer) {
        during = ui.buttons;
        answer.Result = 1;
        answer.Data.resize(2);
    });
    TDataReceiv answer;
    host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, answer);

    const std::map<TToolButton, bool> expectedDuring = {{TToolButton::Stop, true},     {TToolButton::AutoPoll, false},
                                                        {TToolButton::Refresh, false}, {TToolButton::Write, false},
                                                        {TToolButton::Save, false},    {TToolButton::Print, false},
                                                        {TToolButton::Preview, false}};
    EXPECT_EQ(during, expectedDuring);
    for (auto& [button, enabled] : ui.buttons)
        EXPECT_EQ(enabled, button != TToolButton::Stop) << static_cast<int>(button);
}

// With auto-poll on, OpenChannel never writes the Stop or AutoPoll buttons, since they are absent
// from the ui's map. The other commands are still re-enabled after a failed exchange.
TEST_F(LinkHostTest, AutoPollKeepsStopAndAutoPollButtonsAlone) {
    host.State().SelectedState.AutoPoll = true;
    host.SetExchangeStep(
        [](const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv& answer) { answer.Result = -1; });
    TDataReceiv answer;
    host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, answer);
    EXPECT_EQ(ui.buttons.count(TToolButton::Stop), 0u);
    EXPECT_EQ(ui.buttons.count(TToolButton::AutoPoll), 0u);
    EXPECT_TRUE(ui.buttons.at(TToolButton::Refresh));
}

// With auto-poll and the continuous button down, the commands are disabled once and never
// restored, ready for the next poll.
TEST_F(LinkHostTest, ContinuousAutoPollLeavesTheCommandsDisabled) {
    host.State().SelectedState.AutoPoll = true;
    ui.continuousDown = true;
    host.SetExchangeStep([](const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv& answer) {
        answer.Result = 2;
        answer.Data.resize(3);
    });
    TDataReceiv answer;
    host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, answer);
    EXPECT_EQ(ui.viewCommands, std::vector<bool>{false});
    EXPECT_FALSE(ui.buttons.at(TToolButton::Refresh));
}

// A route that cannot open ends OpenChannel before any exchange. The error box and one Stop
// follow, the abort flag left by the cancelled dial-up survives, the answer is reset to one byte
// with result 0, and the view commands are never touched.
TEST_F(LinkHostTest, FailedRouteShowsAnErrorStopsAndKeepsTheAbortFlag) {
    TCountingRoute route;
    route.succeeds = false;
    host.SetRouteSetup(&route);
    host.State().LinkAbort = true;  // a cancelled dial-up
    int exchanges = 0;
    host.SetExchangeStep([&](const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv&) { ++exchanges; });

    TDataReceiv answer;
    EXPECT_EQ(host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, answer), ocFailed);
    EXPECT_EQ(exchanges, 0);
    EXPECT_EQ(ui.errors, std::vector<QString>{QStringLiteral("Не удалось создать канал до контроллера!")});
    EXPECT_EQ(ui.stopCommands, 1);
    EXPECT_TRUE(host.GetAbort());
    EXPECT_EQ(answer.Data.size(), 1u);
    EXPECT_EQ(answer.Result, 0);
    EXPECT_TRUE(ui.viewCommands.empty());
}

// A busy host returns ocNoAnswer at once. It opens no route, runs no exchange, Stop or button
// change, and leaves the abort and line-lost flags as they were. Only the answer is reset to one
// byte with result 0.
TEST_F(LinkHostTest, RequestWhileBusyIsRefusedWithoutTouchingTheRunningOne) {
    TCountingRoute route;
    host.SetRouteSetup(&route);
    int exchanges = 0;
    host.SetExchangeStep([&](const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv&) { ++exchanges; });
    host.SetBusy(true);
    host.State().LinkAbort = true;
    host.State().LineLost = true;

    TDataReceiv answer{{1, 2, 3}, 2};
    EXPECT_EQ(host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, answer), ocNoAnswer);

    EXPECT_EQ(route.opens, 0);
    EXPECT_EQ(exchanges, 0);
    EXPECT_EQ(ui.stopCommands, 0);
    EXPECT_TRUE(ui.viewCommands.empty());
    EXPECT_EQ(ui.buttonChanges, 0);
    EXPECT_TRUE(host.GetAbort());
    EXPECT_TRUE(host.State().LineLost);
    EXPECT_EQ(answer.Data.size(), 1u);
    EXPECT_EQ(answer.Result, 0);
}

// A dial serves events: a request arriving from one of them (auto-poll, a
// window) must not start on the half-built route, nor change its flags.
TEST_F(LinkHostTest, ARequestDuringRouteSetUpIsRefusedAndTheLinkCountsAsBusy) {
    host.SetExchangeStep([](const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv& answer) {
        answer.Data.push_back(1);
        answer.Result = 1;
    });
    int nested = 1;
    bool busyWhileRouting = false;
    // Runs the nested request before the base class completes the station, while the route is
    // still half-built.
    struct TNestingRoute : TCountingRoute {
        std::function<void()> during;
        bool OpenRoute(TStancDescription& station) override {
            during();
            return TCountingRoute::OpenRoute(station);
        }
    } nesting;
    nesting.during = [&] {
        busyWhileRouting = host.GetBusy();
        TDataReceiv inner;
        nested = host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, inner);
    };
    host.SetRouteSetup(&nesting);
    TDataReceiv answer;
    // The outer request still gets its answer, the inner one is refused, and busy is cleared once
    // the outer request ends.
    EXPECT_EQ(host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, answer), ocAnswered);
    EXPECT_EQ(nested, ocNoAnswer);
    EXPECT_TRUE(busyWhileRouting);
    EXPECT_FALSE(host.GetBusy());
    // A dial-up wait outside a request (the hang-up command) counts too.
    host.State().DialWaitDepth = 1;
    EXPECT_TRUE(host.GetBusy());
}

// HangUp goes through the route set-up's CloseRoute, once.
TEST_F(LinkHostTest, HangUpClosesTheRoute) {
    TCountingRoute route;
    host.SetRouteSetup(&route);
    host.HangUp();
    EXPECT_EQ(route.closes, 1);
}

// The developer trace stays silent unless switched on, and then says why.
TEST_F(LinkHostTest, TraceIsOffUntilSwitchedOnAndSaysWhyARequestWasRefused) {
    // By default the host category drops debug messages but keeps warnings.
    EXPECT_FALSE(lcHost().isDebugEnabled());
    EXPECT_TRUE(lcHost().isWarningEnabled());

    // Static because the handler below has no captures: only a captureless lambda converts to the
    // QtMessageHandler function pointer. It is cleared because it persists across repeated runs.
    static QStringList traced;
    traced.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("desk.host.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            // Keeps only messages of the host's category and ignores others logged meanwhile.
            if (qstrcmp(context.category, "desk.host") == 0)
                traced << text;
        });
    host.SetBusy(true);
    TDataReceiv answer;
    host.OpenChannel(TStancDescription{}, TSimpleOrbelineQuery{}, answer);
    // Puts back the previous handler and the default rules, so later tests see debug off again, as
    // the last check confirms.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules({});

    EXPECT_EQ(traced, QStringList{QStringLiteral("request refused: another request is running")});
    EXPECT_FALSE(lcHost().isDebugEnabled());
}

}  // namespace
