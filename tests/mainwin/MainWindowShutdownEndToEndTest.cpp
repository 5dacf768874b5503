// Closing the main window while it works with tc65sim over TCP: during a
// request whose answer the simulator holds back, the close is refused, the
// request is asked to end, and the retry closes the window once it has;
// with continuous auto-poll on, auto-poll stops and the child windows close;
// a controller that answers with noise costs at most one box and the close
// still ends at once.
#include "MainWinTestSupport.h"

#include "SimProcess.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Station 1 of the sample tables: route "1" (1AAA), NetId 1, type 10.
QByteArray Scenario(const char* faults) {
    return QByteArray(R"({"station": {"address": "1AAA", "netId": 1, "type": 10},
                          "controller": {"password": 24681357, "params": {"35": "3.10.1"}},
                          "faults": [)") +
           faults + "]}";
}

class MainWindowShutdownEndToEnd : public ::testing::Test {
protected:
    void Start(const QByteArray& scenario, const QByteArray& others = "TimeOutData=30\n") {
        App();
        QString error;
        ASSERT_TRUE(sim.Start(TSimProcess::Program(), {"--tcp", "0"}, scenario, error)) << error.toStdString();
        folder.WriteSampleTables(QStringLiteral("127.0.0.1"), sim.Port());
        folder.WriteIni("[Others]\nGlobalPortTyp=4\n" + others);
        rig = std::make_unique<TMainWindowRig>(folder, QStringList{"1"});
        rig->passwordAnswer = 24681357;
        rig->window->show();
        rig->window->StartTimerTimer();
    }
    size_t Requests() const { return sim.Log(QStringLiteral("request")).size(); }

    TSimProcess sim;
    TProgramFolder folder;
    std::unique_ptr<TMainWindowRig> rig;
};

TEST_F(MainWindowShutdownEndToEnd, CloseDuringARequestWaitsForItToEnd) {
    Start(Scenario(R"({"fault": "delayAnswer", "delayMs": 60000, "times": -1})"));
    TDeskMainForm& window = *rig->window;
    // Asks for the close once, while the request waits for its answer.
    std::optional<bool> firstClose;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!firstClose && window.Host().State().LinkBusy && Requests() > 0)
            firstClose = window.close();
    });
    watcher.start(5);
    window.Command("N10")->trigger();  // "Дата и время": reads the clock first
    watcher.stop();

    ASSERT_TRUE(firstClose.has_value());
    EXPECT_FALSE(*firstClose);  // refused while the request ran; it was asked to end
    EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); }));
    EXPECT_TRUE(window.MdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(window.Host().PortOpen());
    EXPECT_TRUE(QFile::exists(DeskSettingsPath(folder.Path())));
}

TEST_F(MainWindowShutdownEndToEnd, ContinuousAutoPollStopsAndTheChildrenClose) {
    Start(Scenario(""));
    TDeskMainForm& window = *rig->window;
    window.Command("N10")->trigger();
    ASSERT_EQ(window.MdiArea()->subWindowList().size(), 1);
    QPointer<QMdiSubWindow> child = window.MdiArea()->subWindowList().first();
    window.Command("dxBarLargeButton1")->trigger();  // "Автоопрос", continuous
    const size_t before = Requests();
    ASSERT_TRUE(WaitUntil([&] { return Requests() >= before + 3; }));

    const TSelectedState& selected = *window.Link().GetSelectedState();
    EXPECT_TRUE(selected.ContinuousPoll);
    EXPECT_TRUE(WaitUntil([&] { return window.close(); }));
    EXPECT_FALSE(selected.AutoPoll);
    EXPECT_FALSE(selected.ContinuousPoll);
    EXPECT_TRUE(child.isNull() || !child->isVisible());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(rig->boxes.Shown().empty());
}

// A controller answers "Дата и время" with noise: a megabyte of it, then
// the line closed and every later connect refused; or noise without end.
// Each box stays open for a moment and lets events run under it, as a real
// one does. The operator sees at most the one box of the failed request,
// and a single close ends the window within seconds, with its settings
// written, while the noise still comes or after the line is gone.
struct NoiseCloseCase {
    const char* name;
    const char* fault;
};

class MainWindowNoise : public MainWindowShutdownEndToEnd, public ::testing::WithParamInterface<NoiseCloseCase> {};

TEST_P(MainWindowNoise, CostsAtMostOneBoxAndTheCloseEnds) {
    Start(Scenario(GetParam().fault), "TimeOutData=3\nNPovtorData=3\n");
    TDeskMainForm& window = *rig->window;
    rig->boxes.WhileShown = [](const TMessageBoxRequest&) { QCoreApplication::processEvents(); };
    window.Command("N10")->trigger();
    ASSERT_TRUE(sim.WaitForLog([](const auto& log) {
        return std::any_of(log.begin(), log.end(), [](const QJsonObject& e) { return e.value("ev") == "fault"; });
    }));
    EXPECT_LE(rig->boxes.Errors().size(), 1) << rig->boxes.Lines().join(u'\n').toStdString();

    window.close();
    EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); })) << "the close did not end";
    EXPECT_LE(rig->boxes.Errors().size(), 1) << rig->boxes.Lines().join(u'\n').toStdString();
    EXPECT_FALSE(window.Host().PortOpen());
    EXPECT_TRUE(QFile::exists(DeskSettingsPath(folder.Path())));
}

INSTANTIATE_TEST_SUITE_P(
    Controller, MainWindowNoise,
    ::testing::Values(NoiseCloseCase{"ThenClosedAndRefused", R"({"fault": "garbage", "refuse": true})"},
                      NoiseCloseCase{"WithoutEnd", R"({"fault": "garbage", "size": 1000000000000, "close": false})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
