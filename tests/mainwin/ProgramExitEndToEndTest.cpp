// The program process ends by itself once its main window is closed, on
// every kind of line: the real desktc65, copied into a program folder of its
// own with station tables that reach tc65sim, gets its line connected by
// "Дата и время" (the test plug-in runs the command and closes the window
// when told), and must then hang up, write its settings and exit with
// status 0 within seconds. A dial-up line (a modem, a dial-out device) is
// the case that once kept the process running for good.
#include "../mainwin/MainWinTestSupport.h"

#include "PeerProcess.h"
#include "SimProcess.h"
#include "TestFiles.h"
#include "TestPlugin.h"
#include "host/VirtualPort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include <unistd.h>

namespace {

// Station 1 of type 10 on route "1" (1AAA); the dial-out device is "12".
constexpr char kTables[] = R"({
  "stations": [{"Id": 1, "NetId": 1, "Num": 1, "Name": "Первая", "Typ": 10}],
  "types": [{"TypNum": 10, "TypName": "ТС65", "Program": "desktc65"}],
  "routes": [{"Id": 1, "StancId": 1, "Num": %1, "Path": "1", "Telefon": "%2", "DGI": "%3", "Label": true}],
  "netParams": [{"StancId": 1, "IPAddress": "127.0.0.1", "IPPort": %4}]
})";

constexpr char kController[] =
    R"("station": {"address": "1AAA", "netId": 1, "type": 10}, "controller": {"password": 24681357})";

// The close must be done well within this; a process still running then
// is the fault, not a slow machine (a modem's hang-up takes about 3 s).
constexpr int kExitLimitMs = 20000;

enum class TLine { Tcp, Serial, Modem, DialOut, ComServer, VirtualClient };

struct TExitCase {
    const char* name;
    TLine line;
    QStringList simArgs;
    const char* hangUpEvent;     // what tc65sim logs when the line is hung up; nullptr: no dial-up line
    bool duringRequest = false;  // closed while the controller holds its answer back
};

void PrintTo(const TExitCase& c, std::ostream* out) { *out << c.name; }

// A hang-up of a line that was up (the modem also logs the one before its
// dial, on a line that was down).
bool HungUp(const TSimProcess::TEvents& log, const char* ev) {
    return std::any_of(log.begin(), log.end(), [ev](const QJsonObject& e) {
        return e.value("ev").toString() == ev && e.value("connected").toBool(true);
    });
}

class ProgramExit : public ::testing::TestWithParam<TExitCase> {
protected:
    void SetUp() override {
        App();
        const TExitCase& c = GetParam();
        QString error;
        const QByteArray scenario =
            "{" + QByteArray(kController) +
            (c.duringRequest ? R"(, "faults": [{"fault": "delayAnswer", "delayMs": 3000, "times": -1}])" : "") + "}";
        ASSERT_TRUE(sim.Start(TSimProcess::Program(), c.simArgs, scenario, error)) << error.toStdString();
        WriteTables(c.line);
        folder.WriteIni(Settings(c.line).toUtf8());
        if (c.line == TLine::VirtualClient)
            StartLineOwner();
        dir = QDir(folder.Path());
        program = dir.filePath("desktc65");
        ASSERT_TRUE(QFile::copy(QStringLiteral(DESKTC65), program));
        ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
        // Runs "Дата и время" once the station is loaded.
        closeSignal = QFileInfo(CopyTestPlugin(folder.Path(), "close-N10.so")).path() + "/close-N10.close";
    }

    void WriteTables(TLine line) const {
        const bool modem = line == TLine::Modem;
        const bool dialOut = line == TLine::DialOut;
        const QString json = QString::fromUtf8(kTables)
                                 .arg(modem || dialOut ? 10 : 1)
                                 .arg(modem     ? "84951112233"
                                      : dialOut ? "1020"
                                                : "")
                                 .arg(dialOut ? "12" : "")
                                 .arg(line == TLine::Tcp ? sim.Port() : 0);
        folder.WriteTables(StationFixtureFromJson(json.toUtf8()));
    }

    QString Settings(TLine line) const {
        const QString common = QStringLiteral("DefaultPassword=24681357\nTimeOutData=5\nRingCount=2\nDialTime=10\n");
        switch (line) {
        case TLine::Tcp: return "[Others]\nGlobalPortTyp=4\n" + common;
        case TLine::ComServer:
            return QStringLiteral(
                       "[COMSERVER]\nClientLibrary=%1\nMashineName=127.0.0.1:%2\n[Others]\nGlobalPortTyp=3\n")
                       .arg(QStringLiteral(STANDIN_LIBRARY))
                       .arg(sim.Port()) +
                   common;
        case TLine::VirtualClient:
            return QStringLiteral("[VIRTUALPORT]\nvPortNum=%1\n[Others]\nGlobalPortTyp=1\n").arg(kPortNumber) + common;
        case TLine::Serial:
        case TLine::Modem:
        case TLine::DialOut: break;
        }
        return QStringLiteral("[COMPORT]\nPort=%1\nbCarrierDetect=0\n[Others]\nGlobalPortTyp=0\n").arg(sim.Address()) +
               common;
    }

    // pipe_peer.py owns the line at the far end of the virtual port and
    // relays to tc65sim.
    void StartLineOwner() {
        const QString pipe = VirtualPortPipeName(kPortNumber, DevicePoolNumber({"1"}));
        owner.Start(QStringLiteral(PIPE_PEER_PATH), {"--line-owner", QString::number(sim.Port()), "--server", pipe});
        ASSERT_EQ(owner.WaitForLine({"READY"}), "READY") << owner.ErrorOutput().toStdString();
    }

    bool Answered() const { return !sim.Log(GetParam().duringRequest ? "request" : "answer").empty(); }

    // A port number of this process alone: other runs use the pipe namespace too.
    const int kPortNumber = 7000 + int(getpid() % 1000);
    TSimProcess sim;
    TPeerProcess owner;
    TProgramFolder folder;
    QDir dir;
    QString program;
    QString closeSignal;
};

TEST_P(ProgramExit, TheProcessEndsWithStatusZeroOnceTheWindowIsClosed) {
    const TExitCase& c = GetParam();
    QProcess desk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DBUS_SESSION_BUS_ADDRESS");  // no keyring to wait for
    desk.setProcessEnvironment(env);
    desk.setProcessChannelMode(QProcess::SeparateChannels);
    desk.start(program, {"1"});
    ASSERT_TRUE(desk.waitForStarted(10000)) << desk.errorString().toStdString();

    const bool answered = WaitUntil([&] { return Answered() || desk.state() == QProcess::NotRunning; }, 60000);
    ASSERT_TRUE(answered && Answered()) << "the date and time request never reached the controller\n"
                                        << desk.readAllStandardError().toStdString();
    if (c.hangUpEvent) {
        ASSERT_FALSE(HungUp(sim.Log(), c.hangUpEvent)) << "the line went down before the close";
    }
    WriteFile(closeSignal, "");
    QElapsedTimer sinceClose;
    sinceClose.start();
    const bool ended = desk.waitForFinished(kExitLimitMs);
    const qint64 endedMs = sinceClose.elapsed();
    // What the close did, also when the process stayed.
    if (c.hangUpEvent) {
        EXPECT_TRUE(sim.WaitForLog([&](const TSimProcess::TEvents& log) { return HungUp(log, c.hangUpEvent); }))
            << "the line was not hung up";
    }
    // The test wrote no window place; the close writes it.
    EXPECT_TRUE(ReadFile(DeskSettingsPath(folder.Path())).contains("Maximize=")) << "the settings were not written";
    if (!ended) {
        desk.kill();
        desk.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the process still ran " << kExitLimitMs << " ms after the close\n"
                       << desk.readAllStandardError().toStdString();
    EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desk.exitCode(), 0) << desk.readAllStandardError().toStdString();
    std::cout << c.name << ": ended " << endedMs << " ms after the close\n";
}

INSTANTIATE_TEST_SUITE_P(
    EveryLine, ProgramExit,
    ::testing::Values(TExitCase{"tcp", TLine::Tcp, {"--tcp", "0"}, nullptr},
                      TExitCase{"serial", TLine::Serial, {"--pty"}, nullptr},
                      TExitCase{"modem", TLine::Modem, {"--pty", "--modem"}, "hangup"},
                      TExitCase{"dialout", TLine::DialOut, {"--pty", "--dialout", "12AA"}, "device_hangup"},
                      TExitCase{"dialoutbusy", TLine::DialOut, {"--pty", "--dialout", "12AA"}, "device_hangup", true},
                      TExitCase{"modembusy", TLine::Modem, {"--pty", "--modem"}, "hangup", true},
                      TExitCase{"comserver", TLine::ComServer, {"--tcp", "0"}, nullptr},
                      TExitCase{"virtualport", TLine::VirtualClient, {"--tcp", "0"}, nullptr}),
    [](const ::testing::TestParamInfo<TExitCase>& info) { return std::string(info.param.name); });

}  // namespace
