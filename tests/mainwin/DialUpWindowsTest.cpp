// The dial-up windows inside the main window, offscreen, against tc65sim
// with a modem or a dial-out device on a pseudo-terminal: the main window
// stays disabled and refuses to close for the whole dial, and the windows'
// cancel and Esc work although the main window is disabled.
#include "../host/HostTestSupport.h"
#include "MainWinTestSupport.h"

#include "SimProcess.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// There are two stations of type 10, each with one route numbered 10 on path "1". Request(1) dials
// the first station's number. Request(2) takes the second station's route, which also carries a
// DGI field.
constexpr char kTables[] = R"({
  "stations": [{"Id": 1, "Num": 1, "Name": "Первая", "Typ": 10}, {"Id": 2, "Num": 2, "Name": "Вторая", "Typ": 10}],
  "routes": [{"StancId": 1, "Num": 10, "Path": "1", "Telefon": "84951112233", "Label": true},
             {"StancId": 2, "Num": 10, "Path": "1", "Telefon": "1020", "DGI": "12", "Label": true}]
})";

// True only when exactly one logged event has "ev" equal to "dial". No dial fails the check, and
// so does a second dial after the cancel.
bool OneDial(const TSimProcess::TEvents& log) {
    return std::count_if(log.begin(), log.end(), [](const QJsonObject& e) { return e.value("ev") == "dial"; }) == 1;
}

// Starts the simulator with the given arguments and scenario, then writes the tables and settings
// and shows the main window. A failed start is only reported here and construction goes on, so
// each test asserts started before using the rig.
struct TDialUpRig {
    TDialUpRig(QStringList simArgs, const QByteArray& scenario) {
        App();
        QString error;
        started = sim.Start(TSimProcess::Program(), simArgs, scenario, error);
        EXPECT_TRUE(started) << error.toStdString();
        folder.WriteTables(StationFixtureFromJson(kTables));
        // The serial port setting is the simulator's address, so the program's port reaches the
        // simulator rather than real hardware.
        folder.WriteIni(QStringLiteral("[COMPORT]\nPort=%1\nbCarrierDetect=0\n"
                                       "[Others]\nGlobalPortTyp=0\nRingCount=2\nDialTime=3\nTimeOutData=5\n")
                            .arg(sim.Address())
                            .toUtf8());
        rig = std::make_unique<TMainWindowRig>(folder, QStringList{});
        rig->window->show();
    }
    // The port is closed in the destructor's body, which runs while the window and the simulator
    // still exist. Members are destroyed afterwards, in reverse order: watch, rig, folder, sim.
    ~TDialUpRig() { rig->window->Host().ClosePort(); }

    TDeskMainForm& Window() { return *rig->window; }

    // Returns ShortRequest's result code, which the tests compare with ocAnswered or ocFailed.
    int Request(int32_t stationId) { return ShortRequest(Window().Link(), stationId); }

    // Runs check every few milliseconds while the program waits.
    void Watch(std::function<void()> check) {
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, std::move(check));
        watch.start();
    }

    TSimProcess sim;
    bool started = false;
    TProgramFolder folder;
    std::unique_ptr<TMainWindowRig> rig;
    QTimer watch;
};

}  // namespace

TEST(DialUpWindows, TheMainWindowStaysDisabledForTheWholeDial) {
    // The first dial answers BUSY and the second connects after 700 ms, so the dial spans hundreds
    // of milliseconds. At 5 ms per tick that yields well over 50 samples.
    TDialUpRig r({"--pty", "--modem"},
                 R"({"modem": {"results": ["BUSY", {"result": "CONNECT 9600", "delayMs": 700}]}})");
    ASSERT_TRUE(r.started);
    int samples = 0, enabledSamples = 0;
    r.Watch([&] {
        // Ticks outside a dial are skipped, so the window being enabled again after the dial is
        // not counted against the test.
        if (r.Window().Host().State().DialWaitDepth == 0)
            return;
        ++samples;
        enabledSamples += r.Window().isEnabled() ? 1 : 0;
    });
    EXPECT_EQ(r.Request(1), ocAnswered);
    r.watch.stop();
    EXPECT_GT(samples, 50);
    EXPECT_EQ(enabledSamples, 0);
    // The wait window goes 200 ms after the dial; then the window is back.
    EXPECT_TRUE(WaitUntil([&] { return r.Window().isEnabled(); }));
    EXPECT_EQ(r.Window().DialWindowsUi().AttemptForm(), nullptr);
}

TEST(DialUpWindows, ClosingDuringADialIsRefusedUntilTheCancelledDialHasEnded) {
    // The modem stays silent on both attempts, so the attempt window stays up long enough for the
    // watcher to try closing the main window.
    TDialUpRig r({"--pty", "--modem"}, R"({"modem": {"results": ["silence", "silence"]}})");
    ASSERT_TRUE(r.started);
    bool refused = false;
    r.Watch([&] {
        // Close is tried once only. refused records whether the window was still visible right
        // after that close.
        if (refused || !r.Window().DialWindowsUi().AttemptForm())
            return;
        r.Window().close();
        refused = r.Window().isVisible();
    });
    EXPECT_EQ(r.Request(1), ocFailed);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(r.sim.WaitForLog(OneDial));
    // The test never calls close again, so the window hiding here comes from the close that was
    // refused during the dial.
    EXPECT_TRUE(WaitUntil([&] { return !r.Window().isVisible(); }));
}

// A modem that never answers the dial: the failure comes up in a box
// titled "Ошибка" and stays in the log pane, which once stayed empty.
TEST(DialUpWindows, AFailedDialIsShownAndLogged) {
    TDialUpRig r({"--pty", "--modem"}, R"({"modem": {"results": ["silence", "silence"]}})");
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.Request(1), ocFailed);
    const QString failure = QStringLiteral("Не удалось создать канал до контроллера!");
    const std::vector<TMessageBoxRequest>& shown = r.rig->boxes.Shown();
    // Exactly one box is expected, so the failure is reported once and not once per attempt.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(shown[0].Text, failure);
    const auto* log = r.Window().findChild<QPlainTextEdit*>(QStringLiteral("LogListBox"));
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->toPlainText().contains(failure)) << log->toPlainText().toStdString();
}

TEST(DialUpWindows, TheAttemptWindowCancelsByButtonAndByEsc) {
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "button");
        // Each pass builds a fresh simulator and window, so the Esc pass does not inherit state
        // from the button pass.
        TDialUpRig r({"--pty", "--modem"}, R"({"modem": {"results": ["silence", "silence"]}})");
        ASSERT_TRUE(r.started);
        QString label;
        bool buttonEnabled = false;
        r.Watch([&] {
            TAttemptForm* form = r.Window().DialWindowsUi().AttemptForm();
            // The non-empty label marks that the window has already been handled, so it is
            // cancelled only on the first tick it is visible.
            if (!form || !form->isVisible() || !label.isEmpty())
                return;
            label = form->Label1->text();
            // Both conditions are sampled at the same moment: the cancel button works while the
            // main window is disabled.
            buttonEnabled = form->SpeedButton1->isEnabled() && !r.Window().isEnabled();
            if (byEsc)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        });
        EXPECT_EQ(r.Request(1), ocFailed);
        EXPECT_EQ(label, QStringLiteral("Попытка №1 из 2-х"));
        EXPECT_TRUE(buttonEnabled);
        // The dial command went out before the window could be cancelled.
        EXPECT_TRUE(r.sim.WaitForLog(OneDial));
        EXPECT_TRUE(WaitUntil([&] { return r.Window().isEnabled(); }));
    }
}

TEST(DialUpWindows, TheWaitWindowCancelsOnPressAndByEsc) {
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "press");
        // The device never receipts the hang-up: the wait lasts until cancelled.
        TDialUpRig r({"--pty", "--dialout", "12AA"}, R"({"dialout": {"withholdReceipts": [2, 3, 4, 5, 6, 7]}})");
        ASSERT_TRUE(r.started);
        // A connection is made first. The HangUp call below then brings up the wait window, whose
        // hang-up never receives a receipt from the device.
        ASSERT_EQ(r.Request(2), ocAnswered);
        QString textAfter;
        bool cancelled = false;
        r.Watch([&] {
            TWaitForm* form = r.Window().DialWindowsUi().WaitForm();
            if (!form || !form->isVisible())
                return;
            if (!cancelled) {
                EXPECT_EQ(form->txtState->toPlainText(), QStringLiteral("Модем положить трубку"));
                EXPECT_TRUE(form->btnCancel->isEnabled());
                cancelled = true;
                if (byEsc)
                    QTest::keyClick(form, Qt::Key_Escape);
                else
                    QTest::mousePress(form->btnCancel, Qt::LeftButton);  // acts before the release
                textAfter = form->txtState->toPlainText();
                EXPECT_FALSE(form->btnCancel->isEnabled());
            }
        });
        // The checks after this call rely on the wait having ended by the time it returns, ended
        // by the watcher's cancel, since the device withholds the receipts.
        r.Window().Host().HangUp();
        r.watch.stop();
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(textAfter, QStringLiteral("Разрыв соединения..."));
        // After the cancelled hang-up the modem state is back to msIdle.
        EXPECT_EQ(r.Window().Host().State().ModemSettings.ModemState, msIdle);
        EXPECT_TRUE(WaitUntil([&] { return r.Window().isEnabled(); }));
    }
}
