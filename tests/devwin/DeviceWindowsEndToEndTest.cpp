// The device windows, their commands and the auto-poll over the program's
// own link host and protocol, on TCP to the controller simulator running in
// its own process.
#include "ExternalTool.h"
#include "HostTestSupport.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "SimProcess.h"
#include "WidgetApplication.h"
#include "commands/DeviceCommands.h"
#include "commands/MdiChildFrame.h"
#include "commands/QtPollTimer.h"
#include "datetime/DateTimeForm.h"
#include "events/EventsForm.h"
#include "host/LinkHost.h"
#include "mainwin/MainLinkUi.h"
#include "messages/OperatorMessages.h"
#include "messages/TC65.h"
#include "protocol/SimpleProtocol.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the Qt event loop for about ms milliseconds, waking at least every 20 ms, so replies and
// timers are handled while the test waits.
void ServeEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

class DeviceWindowsEndToEnd : public ::testing::Test, TApplicationFirst {
protected:
    // All tests share one host on the selected station. Packet size, protocol settings and the
    // password are fixed here.
    DeviceWindowsEndToEnd() {
        host_.CreateProtocolObject().SetMaxPacketData(200);
        host_.State().ProtocolSettings = {2000, 5000, 3, 4};
        host_.State().DevicePassword = {0, true};
        TStancDescription& station = host_.State().SelectedState.Station;
        station.Name = QStringLiteral("Стенд");
        station.Address = 0x1AAA;
        station.NetId = 0;
        station.Typ = 10;
        // Attaches the manual-timer auto-poll, so polling ticks happen only when a test calls
        // Tick.
        UseAutoPoll(autoPoll_);
    }
    ~DeviceWindowsEndToEnd() override {
        // Continuous polling is switched off first, because a device window refuses to close while
        // it is on.
        host_.State().SelectedState.ContinuousPoll = false;
        frame_.closeAllSubWindows();
        host_.ClosePort();
    }

    void StartSimulator(const QString& controller) { StartSimulator(sim_, controller); }
    void StartSimulator(TSimProcess& sim, const QString& controller) {
        QString error;
        const QByteArray scenario = QStringLiteral(R"({"controller": %1})").arg(controller).toUtf8();
        // Port 0 after --tcp leaves the port choice to the simulator, and Port() reads it back.
        // The scenario wraps the controller description in JSON.
        ASSERT_TRUE(sim.Start(TSimProcess::Program(), {"--tcp", "0"}, scenario, error)) << error.toStdString();
        // Closes any open line, so the next request opens TCP to the new address.
        host_.ClosePort();
        host_.PortSettings().PortType = TPortType::Tcp;
        host_.PortSettings().Net = {QStringLiteral("127.0.0.1"), sim.Port()};
    }

    // The whole request messages the simulator got whose hex begins so.
    std::vector<QString> Requests(const QString& prefix) const { return Requests(sim_, prefix); }
    static std::vector<QString> Requests(const TSimProcess& sim, const QString& prefix) {
        std::vector<QString> found;
        for (const QJsonObject& line : sim.Log("request")) {
            const QString hex = line.value("hex").toString();
            // Matching ignores case and results are upper case, so callers compare against
            // upper-case hex such as "0002" (kind 0, code 2).
            if (hex.startsWith(prefix, Qt::CaseInsensitive))
                found.push_back(hex.toUpper());
        }
        return found;
    }

    TDeviceWindowContext Context() { return {host_, messages_}; }

    // Stop, the enabling and the log as the main window wires them.
    void UseAutoPoll(TAutoPoll& autoPoll) { ui_.Attach({.Log = &log_, .AutoPoll = &autoPoll}); }

    TCommandStates commands_;
    TScriptedMessageBoxes messages_;
    TStringListLogLines logLines_;
    TLoger log_{QString(), &logLines_};
    // The password callback marks the password as entered at once, so no dialog can block a
    // request.
    TMainLinkUi ui_{commands_, messages_, [](TDevicePassword& password) { password.Entered = true; }};
    TQtLinkEnvironment env_;
    TLinkHost host_{ui_, env_};
    TSimProcess sim_;
    QMdiArea frame_;
    TMdiChildFrame children_{frame_, {}};
    // A timer that never fires; Start and Stop only record state, so this auto-poll runs only
    // through explicit Tick calls.
    struct TNoTimer : IPollTimer {
        void SetInterval(int) override {}
        void Start() override { active = true; }
        void Stop() override { active = false; }
        bool active = false;
    } manualTimer_;
    TAutoPoll autoPoll_{children_, manualTimer_, host_, commands_};
    // Lets the real timer's callback reach a continuous auto-poll built inside a test; it must be
    // set before that poll starts.
    TAutoPoll* continuous_ = nullptr;
};

// A date-time value on the wire (ms since 1970 on the local scale).
QDateTime WireTime(const QString& hex) {
    // Parses the hex as unsigned and then casts, so a negative wire time keeps its
    // two's-complement bits.
    return DateTimeToQDateTime(JavaTimeToDateTime(int64_t(hex.toULongLong(nullptr, 16))));
}

TEST_F(DeviceWindowsEndToEnd, DateTimeWindowReadsThenSetsTheClockAtAWholeSecond) {
    struct Case {
        const char* flags;
        int hoursBehind;
    } cases[] = {{R"("68": true, "69": true)", 1}, {R"("68": true, "69": false)", 0}};
    for (const auto& c : cases) {
        TSimProcess sim;
        // Each case needs its own flags, so a local simulator replaces sim_ for the case.
        StartSimulator(sim, QStringLiteral(R"({"clock": "2020-01-01T00:00:00.000", "params": {%1}})").arg(c.flags));
        TSystemLocalClock clock;
        ASSERT_EQ(ShowDateTimeForm(frame_, Context(), clock), 0) << messages_.Lines().join('\n').toStdString();
        auto* form = dynamic_cast<TDateTimeForm*>(frame_.subWindowList().back()->widget());
        ASSERT_NE(form, nullptr);
        // The device starts at midnight on 01.01.2020; the short prefix leaves room for the time
        // passed since the simulator began.
        EXPECT_TRUE(form->ShownTexts().device.startsWith("01.01.2020 00:0"));

        // The computer's clock around the write, on the wire's scale (local
        // fields, no zone); how close to the edge of the second the value is
        // taken is the clock logic's test, not one that depends on the load.
        const auto localFields = [] {
            const QDateTime now = QDateTime::currentDateTime();
            return QDateTime(now.date(), now.time(), Qt::UTC);
        };
        const QDateTime before = localFields();
        messages_.Clear();
        form->WriteToDevice();
        const QDateTime after = localFields();
        EXPECT_EQ(messages_.Lines(), QStringList{QStringLiteral("info: Дата и время установлены.")}) << c.flags;

        const auto writes = Requests(sim, "0002");
        ASSERT_EQ(writes.size(), 1u);
        // 00 02, four password bytes, parameter id 0, the 8-byte time.
        ASSERT_EQ(writes[0].size(), 2 * 15);
        // The time starts at character 14, after 7 bytes. Adding back hoursBehind hours undoes the
        // summer shift and recovers the computer time that was written.
        const QDateTime computer = WireTime(writes[0].mid(14)).addSecs(c.hoursBehind * 3600);
        // Rounds before up to the next whole second; at exactly .000 it moves a full second on, as
        // the wait logic does.
        const QDateTime nextSecond = before.addMSecs(1000 - before.time().msec());
        EXPECT_GE(computer, nextSecond) << "not before the next whole second";
        EXPECT_LE(computer, after);

        // The window read the clock again: it now runs with the written time.
        const QDateTime shown = QDateTime::fromString(form->ShownTexts().device, "dd.MM.yyyy HH:mm:ss.zzz");
        // After the re-read, the device clock trails the computer by hoursBehind hours, within 10
        // s to allow for load.
        EXPECT_NEAR(double(shown.msecsTo(QDateTime::currentDateTime())), c.hoursBehind * 3600000.0, 10000.0);
        // Closes the windows and the line before the next case, so the next simulator's port is
        // opened fresh.
        frame_.closeAllSubWindows();
        host_.ClosePort();
    }
}

// Registrators 0 to 5 hold events. The errors entry makes kind 1 code 3 fail, which is the request
// for registrator 3.
const char* kEventsController = R"({
  "events": {
    "0": [{"time": "2026-01-01T10:00:00", "code": 5001, "arg": 0}, {"time": "2026-01-05T10:00:00", "code": 5002, "arg": 1}],
    "1": [{"time": "2026-01-02T10:00:00", "code": 5006, "arg": 0}],
    "2": [{"time": "2026-01-03T10:00:00", "code": 5012, "arg": 0}],
    "3": [{"time": "2026-01-04T10:00:00", "code": 5004, "arg": 35}],
    "4": [{"time": "2026-01-06T10:00:00", "code": 3001, "arg": 2}],
    "5": [{"time": "2026-01-07T10:00:00", "code": 4294967295, "arg": 0}]
  },
  "errors": [{"kind": 1, "code": 3, "error": 6}],
  "restartSilenceMs": 0
})";

TEST_F(DeviceWindowsEndToEnd, AllRegistratorsStopAtAnErrorAndExportReadsBack) {
    StartSimulator(QString::fromUtf8(kEventsController));
    ASSERT_EQ(ShowEventsForm(frame_, Context(), QStringLiteral("Все регистраторы"), kAllRegistrators,
                             [](TEventInterval&) { return true; }),
              0);
    auto* form = dynamic_cast<TEventsForm*>(frame_.subWindowList().back()->widget());
    ASSERT_NE(form, nullptr);

    // Kind 1 requests carry the registrator number as the code byte, so "010" plus i checks the
    // order 0, 1, 2, 3.
    const auto requests = Requests("01");
    ASSERT_EQ(requests.size(), 4u) << "registrators 0 to 3, nothing after the error";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(requests[size_t(i)].startsWith(QStringLiteral("010%1").arg(i)))
            << requests[size_t(i)].toStdString();
    EXPECT_EQ(messages_.Lines(), QStringList{QStringLiteral("error: Операция не поддерживается.")});

    // Four rows: two from registrator 0 and one each from 1 and 2, newest first. Row 0 is
    // therefore 05.01 and row 3 is 01.01.
    const auto* model = form->Grid()->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(0, 0).data().toString(), "05.01.2026 10:00:00");
    EXPECT_EQ(model->index(3, 0).data().toString(), "01.01.2026 10:00:00");

    QTemporaryDir dir;
    // Replaces the file dialog. WithExportExtension swaps the .dat for each format's extension,
    // which gives events.txt, events.htm and events.xlsx.
    form->SetFileNameAsker(
        [&](uint8_t format, const QString&) { return WithExportExtension(dir.filePath("events.dat"), format); });
    for (uint8_t format : {efText, efHtml, efSpreadsheet})
        form->ExportToFile(format);

    // awk splits fields on a tab followed by '|', skips the header line and prints columns 2 and 3
    // as code/description.
    const auto text = RunTool("awk", {"-F", "\t[|]", "NR > 1 { print $2 \"/\" $3 }", dir.filePath("events.txt")});
    EXPECT_EQ(text.out, QStringLiteral("5002/Выключение устройства\n5012/Соединение\n5006/Установка времени\n"
                                       "5001/Включение устройства\n"));
    // The second table row is the first data row, the newest event; its third cell is checked.
    const auto html = RunTool("xmllint", {"--html", "--xpath", "string(//tr[2]/td[3])", dir.filePath("events.htm")});
    EXPECT_EQ(html.out.trimmed(), QStringLiteral("Выключение устройства"));
    // For each data row, prints the ISO time, the second cell (the code) and the fourth cell.
    const char* script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows(min_row=2, values_only=True):
    print(row[0].isoformat(), row[1], row[3])
)";
    const auto sheet = RunTool("/usr/bin/python3", {"-c", script, dir.filePath("events.xlsx")});
    // An empty text cell is a blank cell (None) to the reader.
    EXPECT_EQ(sheet.out, QStringLiteral("2026-01-05T10:00:00 5002 По внешней команде\n2026-01-03T10:00:00 5012 None\n"
                                        "2026-01-02T10:00:00 5006 01.01.1970 00:00:00\n"
                                        "2026-01-01T10:00:00 5001 COM1: По умолчанию; COM2: По умолчанию\n"))
        << sheet.err.toStdString();
}

TEST_F(DeviceWindowsEndToEnd, OneShotCommandsAsTheSimulatorSeesThem) {
    struct Case {
        const char* name;
        // Each case runs one TDeviceCommands member through a member-function pointer. The answers
        // script the yes/no boxes, and a declined question must send nothing.
        void (TDeviceCommands::*run)();
        std::vector<bool> answers;
        const char* prefix;  // kind and code in hex
        size_t requests;
        int questions;
    } cases[] = {
        {"garbage collection", &TDeviceCommands::GarbageCollection, {}, "0300", 1, 0},
        {"power off", &TDeviceCommands::PowerOff, {}, "0301", 1, 0},
        {"hot restart", &TDeviceCommands::HotRestart, {true}, "0302", 1, 1},
        {"hot restart declined", &TDeviceCommands::HotRestart, {false}, "0302", 0, 1},
        {"restart", &TDeviceCommands::Restart, {}, "0304", 1, 0},
        {"time sync", &TDeviceCommands::TimeSync, {}, "0306", 1, 0},
        {"cold reset", &TDeviceCommands::ColdReset, {true, true}, "0309", 1, 2},
        {"cold reset second no", &TDeviceCommands::ColdReset, {true, false}, "0309", 0, 2},
        {"itv set time", &TDeviceCommands::ItvSetTime, {}, "030A", 1, 0},
        {"toggle sim", &TDeviceCommands::ToggleSim, {}, "030C", 1, 0},
        {"clear registrators", &TDeviceCommands::ClearRegistrators, {true}, "011F", 1, 1},
    };
    StartSimulator(QString::fromUtf8(kEventsController));
    std::vector<bool> ready;
    // The ethalon hook sends tc65::kSetEthalon to the selected station and reports whether the
    // answer was accepted.
    auto setEthalon = [this] {
        return ResponseAccepted(ExecuteCommand(tc65::kSetEthalon, host_, *host_.GetSelectedState()).get());
    };
    TDeviceCommands commands(TDeviceCommandHost{host_, messages_, host_.State().ProtocolSettings,
                                                [&](bool value) { ready.push_back(value); }, setEthalon});
    for (const auto& c : cases) {
        messages_.Clear();
        messages_.AnswerYesNo(c.answers);
        // Counts are taken before the command runs, because the simulator's log keeps every
        // earlier case's requests.
        const size_t before = Requests(c.prefix).size();
        (commands.*c.run)();
        // The command must leave DataAttempts at the 3 set in the fixture.
        EXPECT_EQ(host_.State().ProtocolSettings.DataAttempts, 3) << c.name;
        ASSERT_TRUE(sim_.WaitForLog([&](const auto&) { return Requests(c.prefix).size() >= before + c.requests; }))
            << c.name;
        // After the expected request arrives, events are served another 100 ms, so a late
        // duplicate or retry would show in the exact count below.
        ServeEventsFor(100);
        EXPECT_EQ(Requests(c.prefix).size(), before + c.requests) << c.name;
        EXPECT_EQ(messages_.Lines().filter(QRegularExpression("^ask: ")).size(), c.questions) << c.name;
        EXPECT_EQ(messages_.Lines().filter(QRegularExpression("^error: ")).size(), 0)
            << c.name << messages_.Lines().join('\n').toStdString();
    }
    EXPECT_EQ(ready, std::vector<bool>({false, false, false})) << "hot restart, cold reset, SIM switch";

    // The userware start writes to a serial port only; the TCP line refuses it.
    struct TNoSerial : ISerialCommandPort {
        // A serial port that never opens; ReachesModule mirrors the host's current TCP line.
        explicit TNoSerial(TLinkHost& host) : host(host) {}
        bool ReachesModule() override { return host.LineAbilities().ReachesModule; }
        bool IsOpen() override { return false; }
        bool Open() override { return false; }
        bool Write(const QByteArray&, QString&) override { return false; }
        TLinkHost& host;
    } serial(host_);
    // Counts the messages the simulator received, to show that StartUserware sent nothing.
    const size_t before = sim_.Log("in").size();
    commands.StartUserware(serial);
    EXPECT_TRUE(
        logLines_.Lines().last().endsWith(QStringLiteral("Запуск клиентского ПО возможен только через COM-порт.")));
    EXPECT_EQ(sim_.Log("in").size(), before);
}

// A window whose read would send a command: auto-poll must leave it alone.
class TCommandWindow : public TDeviceWindow {
public:
    using TDeviceWindow::TDeviceWindow;
    void ReadFromDevice() override {
        // Sends kGarbageCollection, which appears as a "0300" request, so any poll of this window
        // would be visible.
        ExecuteCommand(tc65::kGarbageCollection, context_.link, *context_.link.GetSelectedState());
    }
};

TEST_F(DeviceWindowsEndToEnd, AutoPollReadsVisiblePollableWindowsUntilStop) {
    StartSimulator(QString::fromUtf8(kEventsController));
    TSystemLocalClock clock;
    ASSERT_EQ(ShowDateTimeForm(frame_, Context(), clock), 0);
    ASSERT_EQ(ShowEventsForm(frame_, Context(), QStringLiteral("Связь и обмен данными"), {2},
                             [](TEventInterval&) { return true; }),
              0);
    // The events window is minimised and the command window is shown; only the date-time window
    // should be polled.
    frame_.subWindowList().back()->showMinimized();
    AddDeviceWindow(frame_, new TCommandWindow(Context()))->show();

    // Ticks by hand: the date-time window alone is read, each tick once.
    autoPoll_.SelectPeriod(1);
    autoPoll_.Start();
    autoPoll_.Tick();
    autoPoll_.Tick();
    EXPECT_EQ(Requests("0000").size(), 3u) << "the opening read and one per tick";
    EXPECT_EQ(Requests("0102").size(), 1u) << "the minimised events window only at opening";
    EXPECT_TRUE(Requests("0300").empty());
    autoPoll_.Stop();

    // Continuous polling on the real timer: windows stay open while it runs,
    // and "Стоп" ends it.
    TQtPollTimer timer([this] { continuous_->Tick(); });
    TAutoPoll continuous(children_, timer, host_, commands_);
    continuous_ = &continuous;
    UseAutoPoll(continuous);
    // Period 0 selects continuous polling.
    continuous.SelectPeriod(0);
    continuous.Start();
    // Six date-time reads: the three from before plus at least three from the timer.
    ASSERT_TRUE(WaitUntil([&] { return Requests("0000").size() >= 6; }));
    // close() returns false while continuous polling runs.
    EXPECT_FALSE(frame_.subWindowList().front()->close());
    continuous.Stop();
    // After Stop, waits for the running request to finish and lets queued events settle before
    // taking the count.
    ASSERT_TRUE(WaitUntil([&] { return !host_.GetBusy(); }));
    ServeEventsFor(200);
    const size_t afterStop = Requests("0000").size();
    ServeEventsFor(600);
    EXPECT_EQ(Requests("0000").size(), afterStop);
    EXPECT_FALSE(host_.GetSelectedState()->ContinuousPoll);
    EXPECT_TRUE(commands_.IsEnabled(TConsoleCommand::Refresh));
    EXPECT_TRUE(commands_.IsEnabled(TConsoleCommand::MenuControl));
    EXPECT_TRUE(Requests("0300").empty());
    EXPECT_EQ(Requests("0102").size(), 1u);
    // continuous goes out of scope at the end of the test, so the fixture's own auto-poll is
    // attached again first.
    UseAutoPoll(autoPoll_);
}

}  // namespace
