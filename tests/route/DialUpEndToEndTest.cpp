// Dial-up lines end to end: the program's link host, route set-up and dial
// procedures on a pseudo-terminal (and TCP) against tc65sim running as its
// own process with a modem or a dial-out device in front of the controller.
// A pseudo-terminal has no carrier line, so the carrier watch is off.
#include "HostTestSupport.h"
#include "SimProcess.h"

#include "StationFixtures.h"
#include "protocol/SimpleProtocol.h"
#include "route/Chanels.h"
#include "route/LineDialer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Station 1 and 2 dial a plain modem, 3 has a number that would add a
// command, 4 dials through the dial-out device 12AA.
constexpr char kTables[] = R"({
  "stations": [{"Id": 1, "Num": 1, "Name": "Первая", "Typ": 10}, {"Id": 2, "Num": 2, "Name": "Вторая", "Typ": 10},
               {"Id": 3, "Num": 3, "Name": "Третья", "Typ": 10}, {"Id": 4, "Num": 4, "Name": "Четвёртая", "Typ": 10}],
  "routes": [{"StancId": 1, "Num": 10, "Path": "1", "Telefon": "84951112233", "Label": true},
             {"StancId": 2, "Num": 10, "Path": "1", "Telefon": "84954445566", "Label": true},
             {"StancId": 3, "Num": 10, "Path": "1", "Telefon": "123\rATH", "Label": true},
             {"StancId": 4, "Num": 10, "Path": "1", "Telefon": "1020", "DGI": "12", "Label": true}]
})";

class DialUpEndToEnd : public ::testing::Test, private TCoreApplicationFirst {
protected:
    void SetUp() override {
        WriteStationFixture(tables.path(), StationFixtureFromJson(kTables));
        host.CreateProtocolObject().SetMaxPacketData(26);
        host.State().ProtocolSettings = {1500, 3000, 2, 4};
        host.State().PathCollection.ConfigDB = tables.path();
        TModemSettings& modem = host.State().ModemSettings;
        modem.bCarrierDetect = false;
        modem.RingCount = 2;
        modem.DialTime = 3000;
        host.SetRouteSetup(&chanels);
        chanels.SetDialer(&dialer);
        host.SetModemLineCheck([this](const TLinkPacket& packet) { dialer.CheckModemLine(packet); });
        env.onWait = [this] {
            if (duringWaits)
                duringWaits();
        };
    }
    void TearDown() override { host.ClosePort(); }

    void Start(QStringList args, const QByteArray& scenario) {
        QString error;
        ASSERT_TRUE(sim.Start(TSimProcess::Program(), args, scenario, error)) << error.toStdString();
        UseSimulatorLine(host, sim.Address(), true);
    }

    int Request(int32_t stationId) { return ShortRequest(host, stationId); }

    int Count(const QString& ev) const { return int(sim.Log(ev).size()); }
    // The simulator logs what it has read; the program may be a step ahead.
    bool Eventually(const QString& ev, int count) const {
        return sim.WaitForLog([&](const TSimProcess::TEvents&) { return Count(ev) == count; });
    }

    // Runs action once, from inside the program's waits, when the
    // simulator's log first satisfies the condition.
    void Once(std::function<bool(const TSimProcess::TEvents&)> condition, std::function<void()> action) {
        auto done = std::make_shared<bool>(false);
        auto turns = std::make_shared<int>(0);
        duringWaits = [this, condition, action, done, turns] {
            if (*done || ++*turns % 20 != 0)
                return;
            if (condition(sim.Log())) {
                *done = true;
                action();
            }
        };
    }

    static bool Has(const TSimProcess::TEvents& events, const QString& ev) {
        return std::any_of(events.begin(), events.end(),
                           [&](const QJsonObject& e) { return e.value("ev").toString() == ev; });
    }

    TRecordingUi ui;
    TTestEnvironment env;
    TLinkHost host{ui, env};
    TChanelsObject chanels{host};
    TDialWindowsLogic windows{host, QtDialTimers()};
    TLineDialer dialer{chanels, host, env, host.State().DialWaitDepth, windows};
    std::function<void()> duringWaits;
    TSimProcess sim;
    QTemporaryDir tables;
};

const QString kNoChannel = QStringLiteral("Не удалось создать канал до контроллера!");

}  // namespace

// ------------------------------------------------------------------ modem

TEST_F(DialUpEndToEnd, AnEchoingModemDialsAndTheLineIsReusedWithoutAnyAtBytes) {
    ASSERT_NO_FATAL_FAILURE(Start({"--pty", "--modem"}, R"({"modem": {"echo": true}})"));
    ASSERT_EQ(Request(1), ocAnswered);
    const int atLines = Count("at");
    EXPECT_EQ(Count("dial"), 1);
    EXPECT_EQ(sim.Log("dial")[0].value("number").toString(), QStringLiteral("84951112233"));
    EXPECT_EQ(host.State().ModemSettings.ModemState, msConnected);
    ASSERT_EQ(Request(1), ocAnswered);
    EXPECT_EQ(Count("at"), atLines);
    EXPECT_EQ(Count("request"), 2);
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(DialUpEndToEnd, ANewNumberHangsUpWithGuardedEscapeThenInitsAndDials) {
    ASSERT_NO_FATAL_FAILURE(Start({"--pty", "--modem"}, "{}"));
    ASSERT_EQ(Request(1), ocAnswered);
    ASSERT_EQ(Request(2), ocAnswered);
    const auto escapes = sim.Log("escape");
    ASSERT_EQ(escapes.size(), 1u);
    // Guard silence on both sides of "+++", ATTimeout each: the program
    // keeps it exactly (its fake-clock test); the modem measures arrivals
    // in whole milliseconds after the pseudo-terminal's scheduling, so it
    // may see a few less, within its own slack.
    EXPECT_GE(escapes[0].value("beforeMs").toInt(), 1000 - 20);
    EXPECT_GE(escapes[0].value("afterMs").toInt(), 1000 - 20);
    QStringList after;
    bool seen = false;
    for (const QJsonObject& e : sim.Log()) {
        seen = seen || e.value("ev").toString() == "escape";
        if (seen && e.value("ev").toString() == "at")
            after << e.value("text").toString();
    }
    ASSERT_GE(after.size(), 3);
    EXPECT_EQ(after[0], QStringLiteral("ATH0"));
    EXPECT_EQ(after[1], QStringLiteral("AT&FE0&D2&KS0=0S37=6&W"));
    EXPECT_EQ(after[2], QStringLiteral("ATD84954445566"));
    EXPECT_EQ(sim.Log("hangup")[1].value("connected").toBool(), true);
}

TEST_F(DialUpEndToEnd, FailedDialsEndInTheChannelBox) {
    struct TCase {
        const char* name;
        const char* scenario;
        int dials;
        std::vector<QString> errors;
    } const cases[] = {
        {"busy twice", R"({"modem": {"results": ["BUSY", "BUSY"]}})", 2, {kNoChannel}},
        {"no dialtone", R"({"modem": {"results": ["NO DIALTONE", "NO DIALTONE"]}})", 2, {kNoChannel}},
        {"silence", R"({"modem": {"results": ["silence", "silence"]}})", 2, {kNoChannel}},
        {"error",
         R"({"modem": {"results": ["ERROR"]}})",
         1,
         {QStringLiteral("Модем выдал сообщение ERROR"), kNoChannel}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.errors.clear();
        host.ClosePort();
        sim.Stop();
        TSimProcess fresh;
        QString error;
        ASSERT_TRUE(fresh.Start(TSimProcess::Program(), {"--pty", "--modem"}, c.scenario, error));
        UseSimulatorLine(host, fresh.Address(), true);
        // The error box goes through the environment, the channel's through the window.
        QStringList boxes;
        env.SetErrorBox([&](const QString& text) { boxes << text; });
        EXPECT_EQ(Request(1), ocFailed);
        EXPECT_EQ(int(fresh.Log("dial").size()), c.dials);
        std::vector<QString> all(boxes.begin(), boxes.end());
        all.insert(all.end(), ui.errors.begin(), ui.errors.end());
        EXPECT_EQ(all, c.errors);
        EXPECT_EQ(host.State().ModemSettings.ModemState, msIdle);
        host.ClosePort();
    }
}

TEST_F(DialUpEndToEnd, ACarrierDropMidAnswerIsALostLineAndTheNextRequestRedials) {
    ASSERT_NO_FATAL_FAILURE(
        Start({"--pty", "--modem"}, R"({"faults": [{"fault": "delayAnswer", "delayMs": 2000, "request": 1}]})"));
    Once([](const TSimProcess::TEvents& events) { return Has(events, "request"); },
         [this] { EXPECT_TRUE(sim.Command("nocarrier")); });
    EXPECT_EQ(Request(1), ocLineLost);
    EXPECT_EQ(host.State().ModemSettings.ModemState, msIdle);
    duringWaits = nullptr;
    EXPECT_EQ(Request(1), ocAnswered);
    EXPECT_EQ(Count("dial"), 2);
    EXPECT_EQ(Count("carrier_drop"), 1);
}

TEST_F(DialUpEndToEnd, CancelInTheAttemptWindowFailsTheRequest) {
    ASSERT_NO_FATAL_FAILURE(Start({"--pty", "--modem"}, R"({"modem": {"results": ["silence"]}})"));
    duringWaits = [this] {
        if (windows.AttemptShown())
            windows.AttemptCancel();
    };
    EXPECT_EQ(Request(1), ocFailed);
    // The dial went out before the window could be cancelled.
    EXPECT_TRUE(Eventually("dial", 1));
    EXPECT_FALSE(host.State().LinkAbort);
}

TEST_F(DialUpEndToEnd, AnInjectedNumberSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start({"--pty", "--modem"}, "{}"));
    EXPECT_EQ(Request(3), ocFailed);
    EXPECT_EQ(Count("line_in"), 0);
    ASSERT_FALSE(ui.logs.empty());
    EXPECT_TRUE(ui.logs.back().second.contains(QStringLiteral("недопустимые символы")));
}

TEST_F(DialUpEndToEnd, DebiansChatDialsTheSimulatedModem) {
    if (QStandardPaths::findExecutable("chat", {"/usr/sbin", "/usr/bin"}).isEmpty())
        GTEST_SKIP() << "chat (Debian's ppp) is not installed";
    ASSERT_NO_FATAL_FAILURE(Start({"--pty", "--modem"}, "{}"));
    QProcess chat;
    chat.setStandardInputFile(sim.Address());
    chat.setStandardOutputFile(sim.Address(), QIODevice::Append);
    chat.start(QStandardPaths::findExecutable("chat", {"/usr/sbin", "/usr/bin"}),
               {"-t", "5", "", "ATZ", "OK", "ATE0V1", "OK", "ATD5551234", "CONNECT"});
    ASSERT_TRUE(chat.waitForFinished(15000));
    EXPECT_EQ(chat.exitCode(), 0);
    ASSERT_EQ(Count("dial"), 1);
    EXPECT_EQ(sim.Log("dial")[0].value("number").toString(), QStringLiteral("5551234"));
    EXPECT_EQ(Count("call_up"), 1);
}

// ------------------------------------------------------------------ dial-out device

TEST_F(DialUpEndToEnd, TheDialOutDeviceConnectsAndOnlyItsRepliesAreReceiptedByTheDial) {
    ASSERT_NO_FATAL_FAILURE(Start({"--pty", "--dialout", "12AA"}, R"({"dialout": {"replies": ["a", "qu"]}})"));
    ASSERT_EQ(Request(4), ocAnswered);
    const auto dials = sim.Log("device_dial");
    ASSERT_EQ(dials.size(), 2u);
    EXPECT_EQ(dials[0].value("number").toString(), QStringLiteral("1020"));
    // One receipt per device reply, and the controller's answer frames
    // receipted by the exchange alone.
    EXPECT_EQ(Count("device_receipt"), Count("device_reply"));
    // One answer frame each; the receipt of the last may still be on its way.
    EXPECT_TRUE(Eventually("receipt", Count("request")));
    EXPECT_EQ(ui.logs.size(), 1u);
    ASSERT_EQ(Request(4), ocAnswered);
    EXPECT_EQ(int(sim.Log("device_dial").size()), 2);  // the line is reused
}

// socat between the program and the device shows the wire on its own: the
// dial frame as the device takes it, its replies on the reversed route, and
// one receipt from the program for each of them.
TEST_F(DialUpEndToEnd, ASocatTapSeesTheDeviceFramesOnTheWire) {
    ASSERT_NO_FATAL_FAILURE(Start({"--pty", "--dialout", "12AA"}, "{}"));
    QProcess tap;
    const QString tapLink = tables.filePath("tap");
    tap.start("socat", {"-x", "pty,raw,echo=0,link=" + tapLink, sim.Address() + ",raw,echo=0"});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(tapLink); }));
    UseSimulatorLine(host, tapLink, true);
    ASSERT_EQ(Request(4), ocAnswered);
    host.ClosePort();
    tap.terminate();
    tap.waitForFinished(5000);
    // socat -x: a header line per chunk ("> ... from=" for the left side,
    // the program's), then the bytes in hex.
    QByteArray fromProgram, toProgram;
    QByteArray* side = nullptr;
    for (const QByteArray& line : tap.readAllStandardError().split('\n')) {
        if (line.startsWith('>') || line.startsWith('<'))
            side = line.startsWith('>') ? &fromProgram : &toProgram;
        else if (side)
            *side += QByteArray::fromHex(line.simplified().replace(' ', ""));
    }
    EXPECT_TRUE(fromProgram.startsWith(QByteArray::fromHex("0212AA71313A323A3003")));
    EXPECT_TRUE(toProgram.startsWith(QByteArray::fromHex("0602AA21710302AA217503")));
    // The program's receipts before its request frame: one per device reply.
    EXPECT_EQ(fromProgram.mid(10, 2), QByteArray::fromHex("0606"));
    EXPECT_EQ(fromProgram[12], char(0x02));
}

TEST_F(DialUpEndToEnd, AWithheldReceiptIsSentAgainAndAHangUpEndsOnW) {
    ASSERT_NO_FATAL_FAILURE(Start({"--pty", "--dialout", "12AA"}, R"({"dialout": {"withholdReceipts": [1]}})"));
    ASSERT_EQ(Request(4), ocAnswered);
    EXPECT_EQ(Count("device_dial"), 2);
    host.HangUp();
    EXPECT_EQ(Count("device_hangup"), 1);
    EXPECT_EQ(host.State().ModemSettings.ModemState, msIdle);
    // The receipt of the w that ended the hang-up went just before.
    EXPECT_TRUE(Eventually("device_receipt", Count("device_reply")));
}

TEST_F(DialUpEndToEnd, AWFromTheDeviceWhileConnectedIsALostLineAndTheNextRequestRedials) {
    ASSERT_NO_FATAL_FAILURE(Start({"--pty", "--dialout", "12AA"},
                                  R"({"faults": [{"fault": "delayAnswer", "delayMs": 2000, "request": 1}]})"));
    Once([](const TSimProcess::TEvents& events) { return Has(events, "request"); },
         [this] { EXPECT_TRUE(sim.Command("nocarrier")); });
    EXPECT_EQ(Request(4), ocLineLost);
    duringWaits = nullptr;
    EXPECT_EQ(Request(4), ocAnswered);
    EXPECT_EQ(Count("device_dial"), 2);
    EXPECT_EQ(Count("line_drop"), 1);
}

// ------------------------------------------------------------------ COM server

// The COM server carries the device's commands as packets of kinds 7 and 8;
// the stand-in client library plays the server on TCP. The device's reply
// route is subscribed once for the whole line, not per exchange, and a w
// while connected lets go of it before the redial takes it again.
TEST_F(DialUpEndToEnd, ThroughTheComServerTheDeviceDialsAndALostLineRedials) {
    qputenv("COMSERVER_STANDIN_LOG", tables.filePath("standin.jsonl").toUtf8());
    qputenv("COMSERVER_STANDIN_READY_MS", "0");
    qputenv("COMSERVER_STANDIN_SEND", "");
    ASSERT_NO_FATAL_FAILURE(Start({"--tcp", "0", "--dialout", "12AA"},
                                  R"({"dialout": {"replies": ["a", "qu"]},
                                      "faults": [{"fault": "delayAnswer", "delayMs": 2000, "request": 2}]})"));
    host.PortSettings().PortType = TPortType::ComServer;
    host.PortSettings().ComServer = {QStringLiteral("127.0.0.1:%1").arg(sim.Port()), 0,
                                     QStringLiteral(STANDIN_LIBRARY)};
    ASSERT_EQ(Request(4), ocAnswered);
    EXPECT_EQ(Count("device_dial"), 2);

    Once(
        [](const TSimProcess::TEvents& events) {
            return std::count_if(events.begin(), events.end(),
                                 [](const QJsonObject& e) { return e.value("ev") == "request"; }) >= 2;
        },
        [this] { EXPECT_TRUE(sim.Command("nocarrier")); });
    EXPECT_EQ(Request(4), ocLineLost);
    duringWaits = nullptr;
    EXPECT_EQ(Request(4), ocAnswered);
    EXPECT_EQ(Count("device_dial"), 3);

    QFile log(tables.filePath("standin.jsonl"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList deviceRoute;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QJsonObject call = QJsonDocument::fromJson(line).object();
        if (call.value("route") == "AA21" && call.value("call").toString().endsWith("Abonent"))
            deviceRoute << call.value("call").toString();
    }
    EXPECT_EQ(deviceRoute.join(", "), QStringLiteral("AddAbonent, DeleteAbonent, AddAbonent"));
}
