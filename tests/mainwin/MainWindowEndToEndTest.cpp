// The main window started with a station Id over station tables whose
// route reaches tc65sim, over a pseudo-terminal (serial port type 0) and
// over TCP: the start-up opens the port, the password is asked, and a
// request through the window's link reaches the simulated controller.
#include "MainWinTestSupport.h"

#include "ModalDialogs.h"
#include "SimProcess.h"
#include "messages/TC65.h"
#include "stations/PathListDialog.h"

#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Station 1 of the sample tables: route "1" (1AAA), NetId 1, type 10.
const QByteArray kScenario =
    R"({"station": {"address": "1AAA", "netId": 1, "type": 10},
        "controller": {"password": 24681357, "params": {"35": "3.10.1"}}})";

enum class TLine { Pty, Tcp };

class MainWindowEndToEnd : public ::testing::TestWithParam<TLine> {};

TEST_P(MainWindowEndToEnd, StartUpOpensThePortAndARequestSucceeds) {
    App();
    const TLine line = GetParam();
    TSimProcess sim;
    QString error;
    const QStringList lineArgs = line == TLine::Pty ? QStringList{"--pty"} : QStringList{"--tcp", "0"};
    ASSERT_TRUE(sim.Start(TSimProcess::Program(), lineArgs, kScenario, error)) << error.toStdString();

    TProgramFolder folder;
    if (line == TLine::Pty) {
        folder.WriteSampleTables();
        folder.WriteIni(QStringLiteral("[COMPORT]\nPort=%1\n[Others]\nGlobalPortTyp=0\nTimeOutData=5\n")
                            .arg(sim.Address())
                            .toUtf8());
    } else {
        folder.WriteSampleTables(QStringLiteral("127.0.0.1"), sim.Port());
        folder.WriteIni("[Others]\nGlobalPortTyp=4\nTimeOutData=5\n");
    }

    TMainWindowRig rig(folder, {"1"});
    rig.passwordAnswer = 24681357;
    rig.window->show();
    rig.window->StartTimerTimer();
    EXPECT_EQ(rig.passwordDialogs, 1);
    EXPECT_TRUE(rig.boxes.Shown().empty());
    if (line == TLine::Pty) {
        EXPECT_TRUE(rig.window->Host().PortOpen());  // serial: opened by the start-up
        EXPECT_EQ(rig.window->StatusPanelText(1), sim.Address() + ":9600,8,E,2");
    } else {
        EXPECT_FALSE(rig.window->Host().PortOpen());  // TCP: opened by the first request
    }

    int32_t version = 0;
    IControllerLink& link = rig.window->Link();
    EXPECT_EQ(ReadUserwareVersion(version, link, *link.GetSelectedState()), 3100100);
    EXPECT_EQ(version, 3100100);
    EXPECT_TRUE(rig.boxes.Shown().empty());
    if (line == TLine::Tcp) {
        EXPECT_EQ(rig.window->StatusPanelText(1), QStringLiteral("TCP/IP 127.0.0.1 (%1)").arg(sim.Port()));
    }
    // A device window from the menu reads the controller before it opens.
    rig.window->Command("N10")->trigger();
    EXPECT_EQ(rig.window->MdiArea()->subWindowList().size(), 1);
    rig.window->Command("dxBarButtonParams")->trigger();
    EXPECT_EQ(rig.window->MdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(rig.boxes.Shown().empty());

    ASSERT_TRUE(sim.WaitForLog([](const TSimProcess::TEvents& log) {
        return std::any_of(log.begin(), log.end(), [](const QJsonObject& e) { return e.value("ev") == "request"; });
    }));
    // The access password travels with every request but is never logged.
    EXPECT_FALSE(rig.window->findChild<QPlainTextEdit*>("LogListBox")->toPlainText().contains("24681357"));
    rig.window->close();
}

// Station 1 gets a second direct route whose route text is not the
// simulator's: choosing it in the route list sends the next request there,
// and the simulator ignores it; choosing back reaches the controller again.
TEST(MainWindowRoutes, TheChosenRouteCarriesTheNextRequest) {
    App();
    TSimProcess sim;
    QString error;
    ASSERT_TRUE(sim.Start(TSimProcess::Program(), {"--tcp", "0"}, kScenario, error)) << error.toStdString();
    TProgramFolder folder;
    TSampleOptions options;
    options.SimulatorPort = sim.Port();
    TStationFixture fixture = SampleStationFixture(options);
    fixture.Routes.push_back(
        {5, 1, 1, QStringLiteral("Обходной"), QStringLiteral("2"), QString(), QString(), QString(), false});
    folder.WriteTables(fixture);
    // one short attempt, so the ignored request ends soon
    folder.WriteIni("[Others]\nGlobalPortTyp=4\nTimeOutData=1\nTimeOutTicket=1\nNPovtorData=1\nNPovtorTicket=1\n");

    TMainWindowRig rig(folder, {"1"});
    rig.passwordAnswer = 24681357;
    rig.window->show();
    rig.window->StartTimerTimer();
    QAction* route = rig.window->Command("dxBarButton1");
    EXPECT_EQ(route->text(), QStringLiteral("Маршрут  -  Прямой по TCP"));
    IControllerLink& link = rig.window->Link();
    const auto choose = [&](int row) {
        WhenModalShows<TPathListDlg>([row](TPathListDlg& dialog) {
            dialog.DBGrid1->setCurrentIndex(dialog.Model().index(row, 0));
            dialog.ChooseCurrent();
        });
        route->trigger();
    };
    const auto ignored = [&] { return sim.Log(QStringLiteral("ignored")).size(); };

    choose(1);
    EXPECT_EQ(route->text(), QStringLiteral("Маршрут - Обходной"));
    int32_t version = 0;
    EXPECT_LT(ReadUserwareVersion(version, link, *link.GetSelectedState()), 0);
    EXPECT_TRUE(sim.WaitForLog([](const TSimProcess::TEvents& log) {
        return std::any_of(log.begin(), log.end(), [](const QJsonObject& e) { return e.value("ev") == "ignored"; });
    }));
    const size_t ignoredBefore = ignored();

    choose(0);
    EXPECT_EQ(route->text(), QStringLiteral("Маршрут - Прямой по TCP"));
    rig.boxes.Clear();
    EXPECT_EQ(ReadUserwareVersion(version, link, *link.GetSelectedState()), 3100100);
    EXPECT_EQ(ignored(), ignoredBefore) << "the request went to the simulator's route";
    rig.window->close();
}

INSTANTIATE_TEST_SUITE_P(Lines, MainWindowEndToEnd, ::testing::Values(TLine::Pty, TLine::Tcp),
                         [](const auto& info) { return info.param == TLine::Pty ? "Pty" : "Tcp"; });

}  // namespace
