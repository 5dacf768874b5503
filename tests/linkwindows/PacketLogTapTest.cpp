// The packet log against an independent witness: the program's link host
// talks to tc65sim (its own process) over TCP through a socat relay that
// dumps every byte (-x); the log the window saves holds exactly the bytes
// the relay saw, each way, in order.
#include "linkwindows/DebugForm.h"
#include "mainwin/MainLinkUi.h"

#include "HostTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "SimProcess.h"
#include "WidgetApplication.h"

#include "protocol/SimpleProtocol.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The bytes of one direction in a socat -x dump: ">" from the program to
// the simulator, "<" back.
QByteArray TappedBytes(const QByteArray& dump, char direction) {
    QByteArray bytes;
    bool taking = false;
    for (const QByteArray& line : dump.split('\n')) {
        if (line.startsWith('>') || line.startsWith('<'))
            taking = line.startsWith(direction);
        else if (taking && line.startsWith(' '))
            bytes += QByteArray::fromHex(line.simplified().replace(' ', ""));
    }
    return bytes;
}

// The bytes of one direction ("TX" or "RX") in the saved log, hexadecimal mode.
QByteArray LoggedBytes(const QByteArray& saved, const QByteArray& direction) {
    QByteArray bytes;
    for (const QByteArray& line : saved.split('\n')) {
        const qsizetype tab = line.indexOf(": " + direction + '\t');
        if (tab >= 0)
            bytes += QByteArray::fromHex(line.mid(tab + 5).replace('_', ""));
    }
    return bytes;
}

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

TEST(PacketLogTap, TheSavedLogHoldsWhatTheRelaySaw) {
    App();
    TSimProcess sim;
    QString error;
    ASSERT_TRUE(sim.Start(TSimProcess::Program(), {"--tcp", "0"}, R"({"link": {"packetData": 40}})", error))
        << error.toStdString();
    const quint16 relayPort = FreePort();
    QProcess relay;
    relay.start("socat", {"-x", QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(relayPort),
                          QStringLiteral("TCP:127.0.0.1:%1").arg(sim.Port())});
    ASSERT_TRUE(relay.waitForStarted());
    // The relay listens once a connection gets through (carrying nothing).
    ASSERT_TRUE(WaitUntil([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, relayPort);
        const bool up = probe.waitForConnected(100);
        probe.abort();
        return up;
    }));

    TCommandStates commands;
    TScriptedMessageBoxes boxes;
    TMainLinkUi ui(commands, boxes, [](TDevicePassword&) {});
    TTestEnvironment env;
    TLinkHost host(ui, env);
    host.CreateProtocolObject().SetMaxPacketData(26);
    host.State().ProtocolSettings = {1500, 3000, 4, 4};
    host.PortSettings().PortType = TPortType::Tcp;
    host.PortSettings().Net = {QStringLiteral("127.0.0.1"), relayPort};
    TDebugForm form(nullptr, boxes);
    ui.SetPacketLog(&form);

    TStancDescription station;
    station.Address = 0x1AAA;
    station.Typ = 10;
    TSimpleOrbelineQuery query;
    query.Data.assign(100, 0x5A);  // four request packets, a three-packet answer
    TDataReceiv answer;
    ASSERT_EQ(host.OpenChannel(station, query, answer), ocAnswered);
    host.ClosePort();
    // The dump of the program's connection is complete once the simulator
    // has seen it close.
    ASSERT_TRUE(sim.WaitForLog([](const TSimProcess::TEvents& log) {
        auto count = [&](const char* ev) {
            return std::count_if(log.begin(), log.end(), [&](const QJsonObject& e) { return e.value("ev") == ev; });
        };
        return count("connect") >= 2 && count("disconnect") + count("close") >= count("connect");
    }));
    relay.terminate();
    relay.waitForFinished(5000);
    const QByteArray dump = relay.readAllStandardError();

    QTemporaryDir dir;
    ASSERT_TRUE(form.SaveTo(dir.filePath("log.txt"), error)) << error.toStdString();
    QFile saved(dir.filePath("log.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray log = saved.readAll();
    ASSERT_FALSE(TappedBytes(dump, '>').isEmpty());
    EXPECT_EQ(LoggedBytes(log, "TX").toHex(' '), TappedBytes(dump, '>').toHex(' '));
    EXPECT_EQ(LoggedBytes(log, "RX").toHex(' '), TappedBytes(dump, '<').toHex(' '));
}
