// Requests of the main window's device windows against tc65sim over TCP:
// two stations, each at its own simulated controller on its own port, where
// every window's write lands in the controller of the station the window
// shows, whichever station is loaded; and a controller that takes requests
// but never answers, whose last time-out stays in the status bar and in the
// log.
#include "MainWinTestSupport.h"

#include "QtPrinters.h"
#include "SimProcess.h"
#include "params/ParamsForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kPassword = 24681357;

// Both controllers answer the same route and network number, so a request
// sent to the wrong one would be carried out there without a word.
const QByteArray kScenario =
    R"({"station": {"address": "1AAA", "netId": 1, "type": 10},
        "controller": {"password": 24681357, "params": {"35": "3.10.1"}}})";

// Stations 1 and 2, of this program's type, on the same direct route; each
// has its own network address.
TStationFixture TwoStations(quint16 firstPort, quint16 secondPort) {
    TStationFixture f;
    f.Types = {{10, QStringLiteral("ТС65"), QStringLiteral("desktc65"), QString()}};
    f.Stations = {{1, 1, 101, QStringLiteral("Котельная №1"), 10, 0, 0, true},
                  {2, 1, 102, QStringLiteral("Котельная №2"), 10, 0, 0, false}};
    f.Routes = {{1, 1, 1, QStringLiteral("Прямой"), QStringLiteral("1"), QString(), QString(), QString(), true},
                {2, 2, 1, QStringLiteral("Прямой"), QStringLiteral("1"), QString(), QString(), QString(), true}};
    f.NetParams = {{1, QStringLiteral("127.0.0.1"), firstPort}, {2, QStringLiteral("127.0.0.1"), secondPort}};
    return f;
}

// The values of parameter 17 that reached the simulator in write requests
// (kind 0, code 2, the password, then the id and four value bytes).
std::vector<int> WrittenValues(const TSimProcess& sim) {
    const QString prefix = QStringLiteral("0002%1").arg(kPassword, 8, 16, QLatin1Char('0')) + QStringLiteral("11");
    std::vector<int> values;
    for (const QJsonObject& event : sim.Log(QStringLiteral("request"))) {
        const QString hex = event.value("hex").toString().toLower().remove(u' ');
        if (hex.startsWith(prefix))
            values.push_back(hex.mid(prefix.size(), 8).toInt(nullptr, 16));
    }
    return values;
}

class TwoStationsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        QString error;
        ASSERT_TRUE(first_.Start(TSimProcess::Program(), {"--tcp", "0"}, kScenario, error)) << error.toStdString();
        ASSERT_TRUE(second_.Start(TSimProcess::Program(), {"--tcp", "0"}, kScenario, error)) << error.toStdString();
        folder_.WriteTables(TwoStations(first_.Port(), second_.Port()));
        folder_.WriteIni("[Others]\nGlobalPortTyp=4\nTimeOutData=5\n");
        rig_ = std::make_unique<TMainWindowRig>(folder_, QStringList{"1"});
        rig_->passwordAnswer = kPassword;
        rig_->window->show();
        rig_->window->StartTimerTimer();
    }
    void TearDown() override {
        if (rig_)
            rig_->window->close();
    }

    // "Параметры и статистика" for the loaded station: the new window.
    QMdiSubWindow* OpenParams() {
        QMdiArea& area = *rig_->window->MdiArea();
        const qsizetype before = area.subWindowList().size();
        rig_->window->Command("dxBarButtonParams")->trigger();
        if (area.subWindowList().size() != before + 1)
            return nullptr;
        return area.subWindowList(QMdiArea::CreationOrder).last();
    }

    // The operator types the value into the row of parameter 17 of the
    // window and presses "Запись" with the window active.
    void Write(QMdiSubWindow* window, int value) {
        rig_->window->MdiArea()->setActiveSubWindow(window);
        TParamsWindowLogic& logic = qobject_cast<TParamsForm2*>(window->widget())->Logic();
        QString error;
        ASSERT_TRUE(logic.AcceptTypedText(logic.RowIndex(logic.FindParamRow(17)), QString::number(value), error))
            << error.toStdString();
        rig_->window->Command("dxBarLargeButton5")->trigger();
    }

    static QString ShownValue(QMdiSubWindow* window) {
        return qobject_cast<TParamsForm2*>(window->widget())->Logic().FindParamRow(17)->Text;
    }

    TSimProcess first_, second_;
    TProgramFolder folder_;
    std::unique_ptr<TMainWindowRig> rig_;
};

TEST_F(TwoStationsEndToEnd, EachWindowWritesToItsOwnStationsControllerWhicheverStationIsLoaded) {
    QMdiSubWindow* firstWindow = OpenParams();
    ASSERT_NE(firstWindow, nullptr);
    Write(firstWindow, 201);
    EXPECT_EQ(WrittenValues(first_), std::vector<int>{201});

    rig_->dialogChoice = 2;
    rig_->window->Command("dxBarButton63")->trigger();  // "Контроллер"
    ASSERT_EQ(rig_->window->StationCaption(), QStringLiteral("Котельная №2"));
    Write(firstWindow, 203);
    EXPECT_EQ(WrittenValues(first_), (std::vector<int>{201, 203}));
    EXPECT_EQ(ShownValue(firstWindow), QStringLiteral("203")) << "read back from its own controller";

    QMdiSubWindow* secondWindow = OpenParams();
    ASSERT_NE(secondWindow, nullptr);
    Write(secondWindow, 202);
    Write(firstWindow, 204);
    EXPECT_EQ(WrittenValues(first_), (std::vector<int>{201, 203, 204}));
    EXPECT_EQ(WrittenValues(second_), std::vector<int>{202});
    EXPECT_EQ(ShownValue(firstWindow), QStringLiteral("204"));
    EXPECT_EQ(ShownValue(secondWindow), QStringLiteral("202"));
    EXPECT_EQ(rig_->boxes.Errors(), QStringList());
    EXPECT_EQ(rig_->boxes.Infos(), QStringList(4, QStringLiteral("Данные записаны.")));
}

// The controller receipts nothing and answers nothing: each attempt runs out
// of time, and the request ends without a box.
TEST(SilentControllerEndToEnd, TheLastTimeOutStaysInTheStatusBarAndTheLogNamesStationAndAttempts) {
    App();
    TSimProcess sim;
    QString error;
    const QByteArray scenario = R"({"station": {"address": "1AAA", "netId": 1, "type": 10},
        "controller": {"password": 24681357},
        "faults": [{"fault": "silence", "times": -1}]})";
    ASSERT_TRUE(sim.Start(TSimProcess::Program(), {"--tcp", "0"}, scenario, error)) << error.toStdString();
    TProgramFolder folder;
    folder.WriteSampleTables(QStringLiteral("127.0.0.1"), sim.Port());
    folder.WriteIni("[Others]\nGlobalPortTyp=4\nTimeOutData=1\nNPovtorData=2\n");
    TMainWindowRig rig(folder, {"1"});
    rig.passwordAnswer = kPassword;
    rig.window->show();
    rig.window->StartTimerTimer();

    rig.window->Command("N10")->trigger();  // "Дата и время"

    EXPECT_TRUE(sim.WaitForLog([](const TSimProcess::TEvents& log) {
        return std::count_if(log.begin(), log.end(), [](const QJsonObject& e) { return e.value("ev") == "request"; }) ==
               2;
    })) << "each attempt reached the controller";
    const QString timeout = QStringLiteral("Вышло время ожидания пакета (Станция Котельная №1");
    EXPECT_EQ(rig.window->StatusPanelText(3), timeout);
    const QString log = rig.window->findChild<QPlainTextEdit*>("LogListBox")->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(": Вышло время ожидания пакета (Станция Котельная №1), попыток: 2")))
        << log.toStdString();
    EXPECT_TRUE(rig.boxes.Shown().empty());
    EXPECT_TRUE(rig.window->MdiArea()->subWindowList().isEmpty());
    rig.window->close();
}

}  // namespace
