// Closing the main window while it works with tc65sim over TCP: during a
// request whose answer the simulator holds back, the close is refused, the
// request is asked to end, and the retry closes the window once it has;
// with continuous auto-poll on, auto-poll stops and the child windows close.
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
    void Start(const QByteArray& scenario) {
        App();
        QString error;
        ASSERT_TRUE(sim.Start(TSimProcess::Program(), {"--tcp", "0"}, scenario, error)) << error.toStdString();
        folder.WriteSampleTables(QStringLiteral("127.0.0.1"), sim.Port());
        folder.WriteIni("[Others]\nGlobalPortTyp=4\nTimeOutData=30\n");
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

}  // namespace
