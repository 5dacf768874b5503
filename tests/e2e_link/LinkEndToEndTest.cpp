// The program's link host and packet protocol against the controller
// simulator running as its own process, over a real TCP connection on
// 127.0.0.1 and over a real pseudo-terminal pair.
#include "HostTestSupport.h"
#include "SimProcess.h"

#include "FrameCodec.h"
#include "host/TcpTransport.h"
#include "protocol/SimpleProtocol.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

enum class TLine { Tcp, Pty };

std::string LineName(TLine line) { return line == TLine::Tcp ? "Tcp" : "Pty"; }

QStringList LineArguments(TLine line) { return line == TLine::Tcp ? QStringList{"--tcp", "0"} : QStringList{"--pty"}; }

TDinamicByteArray Counting(size_t size, uint8_t first) {
    TDinamicByteArray bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

QString HexText(const TDinamicByteArray& bytes) {
    return BytesToHexText(bytes.data(), static_cast<int>(bytes.size()), QChar(0));
}

// 60 bytes: three request packets of at most 26 data bytes.
const TDinamicByteArray kThreePacketRequest = Counting(60, 0x10);

int Count(const TSimProcess::TEvents& events, const QString& ev, const QString& field = {}, const QString& value = {}) {
    int count = 0;
    for (const QJsonObject& event : events)
        if (event.value("ev").toString() == ev &&
            (field.isEmpty() || event.value(field).toVariant().toString() == value))
            ++count;
    return count;
}

// The program's side: the link host with a recording window, the Qt
// environment and the protocol engine, with time-outs short enough for fast
// tests and long enough for a loaded machine.
class LinkEndToEnd : public ::testing::Test, public THostFixture {
protected:
    LinkEndToEnd() {
        host.SetSerialPort(std::make_unique<TQtSerialPort>());
        host.CreateProtocolObject().SetMaxPacketData(26);
        host.State().ProtocolSettings = {1500, 3000, 4, 4};
        station.Name = QStringLiteral("Стенд");
        station.Address = 0x1AAA;
        station.NetId = 0;
        station.Typ = 10;
        env.SetErrorBox([this](const QString& text) { errorBoxes.push_back(text); });
    }
    ~LinkEndToEnd() override { host.ClosePort(); }

    void StartSimulator(TLine line, const QByteArray& scenario, QStringList extra = {}) {
        QString error;
        ASSERT_TRUE(sim.Start(TSimProcess::Program(), LineArguments(line) + extra, scenario, error))
            << error.toStdString();
        UseSimulator(line, sim);
    }

    void UseSimulator(TLine line, const TSimProcess& simulator) {
        if (line == TLine::Tcp) {
            host.PortSettings().PortType = TPortType::Tcp;
            host.PortSettings().Net = {QStringLiteral("127.0.0.1"), simulator.Port()};
        } else {
            host.PortSettings().PortType = TPortType::Serial;
            host.PortSettings().Serial.Port = simulator.Address();
        }
    }

    // One request through OpenChannel; the answer bytes without the placeholder.
    int Request(const TDinamicByteArray& request, TDinamicByteArray& answerBytes) {
        return RequestThrough(host, station, request, answerBytes);
    }

    // The program took the marker: the ready indicator, the count-down
    // message, and 06 02 EE 39 03 on the line, as the simulator saw it.
    void ExpectOnlineMarkerAnswered() {
        ASSERT_TRUE(WaitUntil([&] { return !ui.countdowns.empty(); }));
        EXPECT_TRUE(ui.readyIndicator);
        EXPECT_TRUE(ui.Raw("TX").contains(TOnlineMarkerWindow::Answer()));
        ASSERT_TRUE(sim.WaitForLog([](const auto& log) { return Count(log, "online_answer") == 1; }));
        EXPECT_TRUE(sim.Log("online_answer")[0].value("receiptBefore").toBool());
        EXPECT_EQ(sim.Log("in").back().value("hex").toString(), QStringLiteral("0602EE3903"));
    }

    bool Logged(const QString& text) const {
        return std::any_of(ui.logs.begin(), ui.logs.end(), [&](const auto& log) { return log.second.contains(text); });
    }

    TSimProcess sim;
    TStancDescription station;
    // Error boxes shown through the environment (the one-byte errors).
    std::vector<QString> errorBoxes;
};

class LinkOnEachLine : public LinkEndToEnd, public ::testing::WithParamInterface<TLine> {};

TEST_P(LinkOnEachLine, ThreePacketRequestAndAnAnswerWhosePacketNumbersWrap) {
    // 130 answer packets of 4 bytes: packet numbers run to 121 and start again.
    const TDinamicByteArray expected = Counting(130 * 4, 0);
    StartSimulator(GetParam(),
                   QStringLiteral(R"({"link": {"packetData": 4}, "answers": [{"match": "", "answer": "%1"}]})")
                       .arg(HexText(expected))
                       .toUtf8());
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kThreePacketRequest, answer), ocAnswered);
    EXPECT_EQ(answer, expected);

    ASSERT_TRUE(sim.WaitForLog([](const auto& log) { return Count(log, "receipt") >= 130; }));
    const auto log = sim.Log();
    const auto requests = sim.Log("request");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value("hex").toString(), HexText(kThreePacketRequest));
    EXPECT_EQ(Count(log, "frame", "code", "07"), 1);
    EXPECT_EQ(Count(log, "frame", "code", "08"), 1);
    EXPECT_EQ(Count(log, "frame", "code", "83"), 1);
    EXPECT_EQ(Count(log, "receipt"), 130);  // the program receipts every answer packet
    EXPECT_EQ(Count(log, "ignored"), 0);
    EXPECT_EQ(Count(log, "frame", "check", "true"), 3);
}

TEST_P(LinkOnEachLine, OnlineMarkerIsAnsweredWhenAsked) {
    StartSimulator(GetParam(), "{}");
    ASSERT_TRUE(host.OpenPort());
    if (GetParam() == TLine::Tcp) {
        ASSERT_TRUE(sim.WaitForLog([](const auto& log) { return Count(log, "connect") == 1; }));
    }
    ASSERT_TRUE(sim.Command("online"));
    ExpectOnlineMarkerAnswered();
}

TEST_P(LinkOnEachLine, OnlineMarkerOnConnectIsAnswered) {
    StartSimulator(GetParam(), R"({"link": {"onlineMarkerOnConnect": true}})");
    if (GetParam() == TLine::Pty) {
        ASSERT_TRUE(sim.WaitForLog([](const auto& log) { return Count(log, "online_marker") == 1; }));
    }
    ASSERT_TRUE(host.OpenPort());
    ExpectOnlineMarkerAnswered();
}

TEST_P(LinkOnEachLine, StationOfTypeFourSendsTheAdditiveCheck) {
    station.Typ = 4;
    StartSimulator(GetParam(), R"({"station": {"type": 4}})");
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kThreePacketRequest, answer), ocAnswered);
    EXPECT_EQ(answer, kThreePacketRequest);
    EXPECT_EQ(Count(sim.Log(), "frame", "check", "true"), 3);
    EXPECT_EQ(sim.Log("request").size(), 1u);
}

// A paced line delivers nothing sooner than a serial line of that rate
// could: the exchange lasts at least the time of the request's frames in and
// the answer's frames out, at twelve bits a byte. Receipt bytes are left
// out (they may cross while the other direction is busy); leaving out a
// 06 inside a frame only lowers the bound. Only a lower bound: a busy
// machine makes the exchange longer, never shorter.
TEST_P(LinkOnEachLine, APacedLineTakesAtLeastItsLineTime) {
    constexpr int kBaud = 4800;
    StartSimulator(GetParam(), R"({"link": {"packetData": 26}})", {"--baud", QString::number(kBaud)});
    ASSERT_TRUE(host.OpenPort());
    if (GetParam() == TLine::Tcp) {
        ASSERT_TRUE(sim.WaitForLog([](const auto& log) { return Count(log, "connect") == 1; }));
    }
    QElapsedTimer elapsed;
    elapsed.start();
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kThreePacketRequest, answer), ocAnswered);
    const qint64 tookMs = elapsed.elapsed();
    EXPECT_EQ(answer, kThreePacketRequest);
    ASSERT_TRUE(sim.WaitForLog([](const auto& log) { return Count(log, "receipt") >= 3; }));
    qint64 lineBytes = 0;
    for (const QString ev : {"in", "out"})
        for (const QJsonObject& event : sim.Log(ev))
            lineBytes += QByteArray::fromHex(event.value("hex").toString().toLatin1()).replace('\x06', "").size();
    EXPECT_GE(tookMs, lineBytes * 12 * 1000 / kBaud) << lineBytes << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Lines, LinkOnEachLine, ::testing::Values(TLine::Tcp, TLine::Pty),
                         [](const auto& info) { return LineName(info.param); });

struct ReceiptCase {
    TLine line;
    bool receipts;
};

class LinkReceipts : public LinkEndToEnd, public ::testing::WithParamInterface<ReceiptCase> {};

TEST_P(LinkReceipts, FlowBothWaysOnlyWhenSwitchedOn) {
    const ReceiptCase c = GetParam();
    host.PortSettings().ReceiptsOff = !c.receipts;
    StartSimulator(c.line, R"({"link": {"packetData": 26}})",
                   c.receipts ? QStringList{} : QStringList{"--no-receipts"});
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kThreePacketRequest, answer), ocAnswered);
    EXPECT_EQ(answer, kThreePacketRequest);

    const int answerPackets = 3;
    const int receiptsIn = c.receipts ? answerPackets : 0;
    ASSERT_TRUE(sim.WaitForLog([&](const auto& log) { return Count(log, "receipt") >= receiptsIn; }));
    const auto log = sim.Log();
    EXPECT_EQ(Count(log, "receipt"), receiptsIn);
    EXPECT_EQ(Count(log, "out", "hex", "06"), c.receipts ? 3 : 0);
    EXPECT_EQ(ui.Raw("TX").count('\x06'), receiptsIn);
    EXPECT_EQ(Count(log, "repetition"), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, LinkReceipts,
                         ::testing::Values(ReceiptCase{TLine::Pty, true}, ReceiptCase{TLine::Pty, false},
                                           ReceiptCase{TLine::Tcp, true}, ReceiptCase{TLine::Tcp, false}),
                         [](const auto& info) {
                             return LineName(info.param.line) + (info.param.receipts ? "On" : "Off");
                         });

// A fault of the line or the controller on the first request, and how the
// program gets over it: requests the simulator saw, and what the program logged.
struct RecoveryCase {
    const char* name;
    const char* faults;
    std::vector<TLine> lines;
    int requests;            // request messages the simulator received in all
    const char* programLog;  // a text the program's log must hold, or nothing
};

const RecoveryCase kRecoveryCases[] = {
    {"LateReceipt", R"([{"fault": "lateReceipt", "request": 1, "delayMs": 2500}])", {TLine::Pty}, 1, nullptr},
    {"CorruptedCrc",
     R"([{"fault": "badCrc", "request": 1, "packet": 2}])",
     {TLine::Tcp, TLine::Pty},
     2,
     "Ошибка CRC принятого пакета"},
    {"DuplicatedFrames", R"([{"fault": "duplicate", "request": 1}])", {TLine::Tcp, TLine::Pty}, 1, nullptr},
    {"ControllerBusy",
     R"([{"fault": "linkError", "code": "E8", "request": 1}])",
     {TLine::Tcp, TLine::Pty},
     2,
     "Контроллер занят другим абонентом."},
    {"ChecksumError",
     R"([{"fault": "linkError", "code": "E2", "request": 1}])",
     {TLine::Tcp},
     2,
     "Ошибка контрольной суммы запроса"},
    {"AnswerOutOfOrder",
     R"([{"fault": "outOfOrder", "request": 1}])",
     {TLine::Tcp},
     2,
     "Нарушен порядок пакетов в ответе"},
    {"StrayAnswerFirst",
     R"([{"fault": "wrongRequestNo", "request": 1}, {"fault": "wrongRoute", "request": 1}])",
     {TLine::Tcp},
     1,
     nullptr},
    {"JunkShortAndOversizeFramesDribbled",
     R"([{"fault": "junk", "request": 1}, {"fault": "shortFrame", "request": 1},
         {"fault": "oversizeFrame", "request": 1}, {"fault": "dribble", "request": 1}])",
     {TLine::Tcp, TLine::Pty},
     1,
     "Размер пакета больше 255 байт!!!"},
    {"SilenceTimesOut", R"([{"fault": "silence", "request": 1}])", {TLine::Tcp}, 2, nullptr},
};

struct RecoveryParam {
    const RecoveryCase* c;
    TLine line;
};

std::vector<RecoveryParam> RecoveryParams() {
    std::vector<RecoveryParam> params;
    for (const RecoveryCase& c : kRecoveryCases)
        for (TLine line : c.lines)
            params.push_back({&c, line});
    return params;
}

class LinkRecovery : public LinkEndToEnd, public ::testing::WithParamInterface<RecoveryParam> {};

TEST_P(LinkRecovery, RetriesBringTheRightAnswer) {
    const RecoveryCase& c = *GetParam().c;
    StartSimulator(GetParam().line,
                   QStringLiteral(R"({"link": {"packetData": 26}, "faults": %1})").arg(c.faults).toUtf8());
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kThreePacketRequest, answer), ocAnswered);
    EXPECT_EQ(answer, kThreePacketRequest);
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_TRUE(errorBoxes.empty());

    const auto requests = sim.Log("request");
    EXPECT_EQ(static_cast<int>(requests.size()), c.requests);
    for (const QJsonObject& request : requests)
        EXPECT_EQ(request.value("hex").toString(), HexText(kThreePacketRequest));
    EXPECT_GE(sim.Log("fault").size(), 1u);
    if (c.programLog) {
        EXPECT_TRUE(Logged(QString::fromUtf8(c.programLog))) << c.programLog;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkRecovery, ::testing::ValuesIn(RecoveryParams()),
                         [](const auto& info) { return std::string(info.param.c->name) + LineName(info.param.line); });

TEST_F(LinkEndToEnd, OneByteErrorsThatEndTheRequestAtOnce) {
    const struct {
        const char* code;
        const char* text;
    } cases[] = {{"E1", "Нехватает памяти для выполнения запроса"}, {"E5", "Неверный номер пакета"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TSimProcess simulator;
        QString error;
        ASSERT_TRUE(simulator.Start(
            TSimProcess::Program(), {"--tcp", "0"},
            QStringLiteral(R"({"faults": [{"fault": "linkError", "code": "%1"}]})").arg(c.code).toUtf8(), error))
            << error.toStdString();
        host.ClosePort();
        UseSimulator(TLine::Tcp, simulator);
        errorBoxes.clear();
        TDinamicByteArray answer;
        EXPECT_EQ(Request(kThreePacketRequest, answer), ocFailed);
        EXPECT_EQ(simulator.Log("request").size(), 1u);  // not tried again
        EXPECT_EQ(errorBoxes, std::vector<QString>{QString::fromUtf8(c.text)});
    }
}

TEST_F(LinkEndToEnd, DroppedReceiptIsMadeUpByTheRepeatedPacket) {
    StartSimulator(TLine::Pty, R"({"faults": [{"fault": "noReceipt", "request": 1}]})");
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kThreePacketRequest, answer), ocAnswered);
    const auto log = sim.Log();
    EXPECT_EQ(Count(log, "repetition"), 1);
    EXPECT_EQ(Count(log, "frame", "code", "07"), 2);  // the first packet went twice
}

TEST_F(LinkEndToEnd, PseudoTerminalIsReachedThroughItsLink) {
    // A name of its own: serial ports are locked by the name of the device.
    const QString link = sim.TempPath(QStringLiteral("ttyTC65-%1").arg(QCoreApplication::applicationPid()));
    StartSimulator(TLine::Pty, "{}", {"--pty-link", link});
    host.PortSettings().Serial.Port = link;
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kThreePacketRequest, answer), ocAnswered);
    EXPECT_EQ(answer, kThreePacketRequest);
    host.ClosePort();
    sim.Stop();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST_F(LinkEndToEnd, TcpConnectionClosedMidAnswerIsOpenedAgain) {
    StartSimulator(TLine::Tcp, R"({"faults": [{"fault": "closeMidAnswer", "request": 1}]})");
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kThreePacketRequest, answer), ocAnswered);
    EXPECT_EQ(answer, kThreePacketRequest);
    const auto log = sim.Log();
    EXPECT_EQ(Count(log, "connect"), 2);
    EXPECT_EQ(Count(log, "request"), 2);
}

// The controller goes away and the program's TCP line with it; requests
// made meanwhile ("Обновить" pressed again and again) each try to connect
// and are refused with the socket's error box. That box runs its own event
// loop, and an operator may leave it open for longer than the connect wait:
// the scripted box serves events while the program's clock passes the wait.
// No refusal may leave a dead port open, so once the controller listens
// again on the same port the next request connects and is answered.
struct TcpOutageCase {
    const char* name;
    size_t requestsWhileAway;
    bool controllerComesBack;
};

class TcpOutage : public LinkEndToEnd, public ::testing::WithParamInterface<TcpOutageCase> {};

TEST_P(TcpOutage, EveryRequestFailsWithTheBoxAndTheNextConnectsAgain) {
    const TcpOutageCase c = GetParam();
    ui.onError = [this](const QString&) {
        env.skewMs += TTcpTransport::kConnectWaitMs + 1000;
        QEventLoop box;
        QTimer::singleShot(0, &box, &QEventLoop::quit);
        box.exec();
    };
    StartSimulator(TLine::Tcp, "{}");
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kThreePacketRequest, answer), ocAnswered);
    const quint16 port = sim.Port();
    sim.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !host.PortOpen(); }));
    EXPECT_TRUE(ui.errors.empty());  // the controller closing the line is no error

    for (size_t request = 1; request <= c.requestsWhileAway; ++request) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Request(kThreePacketRequest, answer), ocFailed);
        ASSERT_EQ(ui.errors.size(), request);
        EXPECT_EQ(ui.errors.back(), QStringLiteral("Connection refused."));
        EXPECT_FALSE(host.PortOpen());
        EXPECT_EQ(ui.portText, QString());
    }
    if (!c.controllerComesBack)
        return;

    TSimProcess restarted;
    QString error;
    ASSERT_TRUE(restarted.Start(TSimProcess::Program(), {"--tcp", QString::number(port)}, "{}", error))
        << error.toStdString();
    const TDinamicByteArray second = Counting(10, 0x40);
    ASSERT_EQ(Request(second, answer), ocAnswered);
    EXPECT_EQ(answer, second);
    EXPECT_EQ(ui.portText, QStringLiteral("TCP/IP 127.0.0.1 (%1)").arg(port));
    EXPECT_EQ(Count(restarted.Log(), "connect"), 1);
    ASSERT_EQ(restarted.Log("request").size(), 1u);
    EXPECT_EQ(restarted.Log("request")[0].value("hex").toString(), HexText(second));
    ASSERT_EQ(restarted.Log("answer").size(), 1u);
    EXPECT_EQ(restarted.Log("answer")[0].value("hex").toString(), HexText(second));
    EXPECT_EQ(ui.errors.size(), c.requestsWhileAway);
}

INSTANTIATE_TEST_SUITE_P(Controller, TcpOutage,
                         ::testing::Values(TcpOutageCase{"BackBeforeTheNextRequest", 0, true},
                                           TcpOutageCase{"BackAfterRefusedRequests", 3, true},
                                           TcpOutageCase{"StaysAway", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A controller that answers the first request with noise: a megabyte of it
// and then the connection closed and every later connect refused, or noise
// that does not stop. Its frame ends and receipt bytes at random places
// must cost the program no reconnect (a receipt is only ever sent on the
// line its frame came on) and so no box beyond the one of a request that
// failed to connect; the noise ends with the line, and letting go of the
// line ends it for the controller too.
struct NoiseCase {
    const char* name;
    const char* fault;
    bool refused;  // the line closes after the noise and every later connect is refused
};

class LinkNoise : public LinkEndToEnd, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(LinkNoise, CostsAtMostOneBoxForEachRequestAndEndsWithTheLine) {
    const NoiseCase c = GetParam();
    StartSimulator(TLine::Tcp, QStringLiteral(R"({"faults": [%1]})").arg(c.fault).toUtf8());
    TDinamicByteArray answer;
    EXPECT_NE(Request(kThreePacketRequest, answer), ocAnswered);
    EXPECT_LE(ui.errors.size(), 1u);

    if (c.refused) {
        ASSERT_TRUE(sim.WaitForLog([](const auto& log) { return Count(log, "refuse") == 1; }));
        ASSERT_TRUE(WaitUntil([&] { return !host.PortOpen(); })) << "the closed line still counts as open";
        const size_t boxesBefore = ui.errors.size();
        EXPECT_LE(boxesBefore, 1u);
        EXPECT_EQ(Request(kThreePacketRequest, answer), ocFailed);
        ASSERT_EQ(ui.errors.size(), boxesBefore + 1);
        EXPECT_EQ(ui.errors.back(), QStringLiteral("Connection refused."));
    } else {
        EXPECT_TRUE(ui.errors.empty());
        host.ClosePort();
        ASSERT_TRUE(sim.WaitForLog([](const auto& log) { return Count(log, "noise") == 1; }))
            << "the noise went on after the program let go of the line";
        EXPECT_FALSE(sim.Log("noise")[0].value("whole").toBool());
    }
    EXPECT_EQ(Count(sim.Log(), "connect"), 1);  // no receipt connected again
}

INSTANTIATE_TEST_SUITE_P(
    Controller, LinkNoise,
    ::testing::Values(NoiseCase{"ThenClosedAndRefused", R"({"fault": "garbage", "request": 1, "refuse": true})", true},
                      NoiseCase{"WithoutEnd",
                                R"({"fault": "garbage", "request": 1, "size": 1000000000000, "close": false})", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkEndToEnd, ControllerRestartEndsWithTheOnlineMarker) {
    StartSimulator(TLine::Tcp, R"({"answers": [{"match": "0A", "answer": "0A00", "restartMs": 300}]})");
    TDinamicByteArray answer;
    ASSERT_EQ(Request({0x0A, 0x01}, answer), ocAnswered);
    EXPECT_EQ(answer, (TDinamicByteArray{0x0A, 0x00}));
    ASSERT_TRUE(WaitUntil([&] { return !ui.countdowns.empty(); }));
    ASSERT_TRUE(sim.WaitForLog([](const auto& log) { return Count(log, "online_answer") == 1; }));
}

}  // namespace
