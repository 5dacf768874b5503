// The program's link host and protocol over the COM-server transport: the
// stand-in client library (tools/comserver-standin) plays the server and
// reaches tc65sim, in its own process, over TCP. The stand-in's log shows
// what the program asked of the library and in which order.
#include "HostTestSupport.h"
#include "QtPrinters.h"
#include "SimProcess.h"

#include "protocol/SimpleProtocol.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ComServerEndToEnd : public ::testing::Test, public THostFixture {
protected:
    ComServerEndToEnd() {
        // The log holds one JSON object per line. Calls() reads it back after the exchanges.
        qputenv("COMSERVER_STANDIN_LOG", dir.filePath("standin.jsonl").toUtf8());
        qputenv("COMSERVER_STANDIN_READY_MS", "50");
        // Empty by default. The reconnect test replaces it before StartSimulator, so the library
        // has its setting before the first request.
        qputenv("COMSERVER_STANDIN_SEND", "");
        // At 26 data bytes a packet, the three-byte kRequest goes as one packet.
        host.CreateProtocolObject().SetMaxPacketData(26);
        host.State().ProtocolSettings = {1500, 3000, 4, 4};
        station.Address = 0x1AAA;
        station.Typ = 10;
    }
    // The port is closed in the body, before the members are destroyed, so the link is let go
    // while sim still runs.
    ~ComServerEndToEnd() override { host.ClosePort(); }

    void StartSimulator(const QByteArray& scenario = "{}") {
        QString error;
        // Port 0 lets the simulator pick a free TCP port. sim.Port() then reads it back for the
        // address below.
        ASSERT_TRUE(sim.Start(TSimProcess::Program(), {"--tcp", "0"}, scenario, error)) << error.toStdString();
        host.PortSettings().PortType = TPortType::ComServer;
        host.PortSettings().ComServer = {QStringLiteral("127.0.0.1:%1").arg(sim.Port()), 0,
                                         QStringLiteral(STANDIN_LIBRARY)};
    }

    int Request(const TDinamicByteArray& request, TDinamicByteArray& answerBytes) {
        return RequestThrough(host, station, request, answerBytes);
    }

    // The library calls in order, the readiness polls left out.
    QStringList Calls() const {
        QFile file(dir.filePath("standin.jsonl"));
        QStringList calls;
        // A log that was never written gives an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            const QString call = event.value("call").toString();
            // Blank lines parse to an empty object and so to an empty call, which is skipped.
            if (call.isEmpty() || call == "Client0IsReadyForUser" || call == "dropped")
                continue;
            // For example, {"call":"AddAbonent","route":"AAA1"} becomes "AddAbonent AAA1".
            calls << (event.contains("route") ? call + " " + event.value("route").toString() : call);
        }
        return calls;
    }

    QTemporaryDir dir;
    TSimProcess sim;
    TStancDescription station;
};

const TDinamicByteArray kRequest = {0x01, 0x02, 0x03};

}  // namespace

TEST_F(ComServerEndToEnd, EachExchangeSubscribesItsAnswerRouteAndLetsGoAtItsEnd) {
    StartSimulator();
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kRequest, answer), ocAnswered);
    EXPECT_EQ(answer, kRequest);  // the simulator echoes by default
    // A second exchange shows the route is added and deleted around each exchange, not once for
    // the connection.
    ASSERT_EQ(Request(kRequest, answer), ocAnswered);
    // Joining both lists into strings makes a failure print the whole sequence side by side.
    EXPECT_EQ(Calls().join(", "), QStringList({"OpenComPorts", "SetClientName", "SetPacketHandle", "SetMessageHandle",
                                               "AddAbonent AAA1", "SendPacket", "callback AAA1", "DeleteAbonent AAA1",
                                               "AddAbonent AAA1", "SendPacket", "callback AAA1", "DeleteAbonent AAA1"})
                                      .join(", "));
    EXPECT_EQ(ui.portText, QStringLiteral("СОМ-сервер (1)"));
    EXPECT_EQ(sim.Log("request").size(), 2u);
}

TEST_F(ComServerEndToEnd, AReconnectAskedForOnceStillBringsTheAnswer) {
    qputenv("COMSERVER_STANDIN_SEND", "-103");
    StartSimulator();
    TDinamicByteArray answer;
    ASSERT_EQ(Request(kRequest, answer), ocAnswered);
    EXPECT_EQ(answer, kRequest);
    const QStringList calls = Calls();
    EXPECT_EQ(calls.count("OpenComPorts"), 2);
    EXPECT_EQ(calls.count("CloseComPorts"), 1);
    EXPECT_EQ(calls.count("SendPacket"), 2);
}

TEST_F(ComServerEndToEnd, AMissingLibraryFailsTheRequestWithABoxNamingIt) {
    StartSimulator();
    const QString missing = dir.filePath("absent/client.so");
    // This is set after StartSimulator, which had filled in the real library path.
    host.PortSettings().ComServer.ClientLibrary = missing;
    TDinamicByteArray answer;
    EXPECT_LT(Request(kRequest, answer), 0);
    ASSERT_FALSE(ui.errors.empty());
    EXPECT_TRUE(ui.errors[0].contains(missing));
    // An empty request log shows nothing reached the simulator once loading failed.
    EXPECT_TRUE(sim.Log("request").empty());
}
