// Stand-ins for the serial line and the environment around a link host, and
// the helpers the transport tests share; the window's stand-in is the common
// TRecordingUi.
#pragma once

#include "../common/RecordingLinkUi.h"
#include "../common/TestApplication.h"

#include "host/LinkHost.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <vector>

inline QByteArray Bytes(std::initializer_list<uint8_t> values) {
    QByteArray out;
    for (const uint8_t v : values)
        out.append(static_cast<char>(v));
    return out;
}

inline QByteArray PacketBytes(const TLinkPacket& packet) {
    return QByteArray(reinterpret_cast<const char*>(packet.Bytes.data()), packet.Count);
}

inline TLinkPacket PacketOf(const QByteArray& bytes) {
    TLinkPacket packet;
    packet.Count = static_cast<int32_t>(bytes.size());
    std::copy(bytes.cbegin(), bytes.cend(), packet.Bytes.begin());
    return packet;
}

// A serial line the test drives: it delivers receive events on demand,
// keeps what was written and reports the carrier it is told.
class TFakeSerialPort : public ISerialPort {
public:
    bool Open(const QString& devicePath, const TSerialSettings& settings) override {
        openedPath = devicePath;
        openedSettings = settings;
        open = openSucceeds;
        return open;
    }
    bool IsOpen() const override { return open; }
    void Close() override { open = false; }
    qint64 Write(const QByteArray& bytes) override {
        const qsizetype moved = std::min(bytes.size(), acceptAtMost);
        written += bytes.left(moved);
        return moved;
    }
    QByteArray Read(qint64 maxBytes) override {
        const QByteArray taken = pending.left(maxBytes);
        pending.remove(0, taken.size());
        return taken;
    }
    bool CarrierDetect() override { return carrier; }
    void SetReadyReadHandler(std::function<void()> handler) override { readyRead = std::move(handler); }

    // One receive event carrying these bytes.
    void Receive(const QByteArray& bytes) {
        pending += bytes;
        readyRead();
    }

    bool openSucceeds = true;
    bool open = false;
    bool carrier = true;
    qsizetype acceptAtMost = 1 << 20;
    QString openedPath;
    TSerialSettings openedSettings;
    QByteArray written;
    QByteArray pending;
    std::function<void()> readyRead;
};

// The Qt environment without the real one-second pauses, with a clock the
// test may move by hand (or move ahead of real time by skewMs) and a fixed
// wall clock when one is given.
class TTestEnvironment : public TQtLinkEnvironment {
public:
    void WaitForEvents(int maxMs) override {
        if (onWait)
            onWait();
        TQtLinkEnvironment::WaitForEvents(maxMs);
    }
    void Sleep(int ms) override { sleeps.push_back(ms); }
    QDateTime Now() override { return fixedNow.isValid() ? fixedNow : TQtLinkEnvironment::Now(); }
    TTickClock& Clock() override { return manualClock ? clock_ : realClock_; }

    std::function<void()> onWait;
    std::vector<int> sleeps;
    QDateTime fixedNow;
    bool manualClock = false;
    uint32_t ticks = 100000;
    uint32_t skewMs = 0;

private:
    TTickClock clock_{[this] { return ticks; }};
    TTickClock realClock_{[this] { return SystemTickCount() + skewMs; }};
};

// A host with a recording window and a fake serial line (the default for
// tests that need no real port).
struct THostFixture : private TCoreApplicationFirst {
    THostFixture() {
        auto port = std::make_unique<TFakeSerialPort>();
        serial = port.get();
        host.SetSerialPort(std::move(port));
    }

    TRecordingUi ui;
    TTestEnvironment env;
    TLinkHost host{ui, env};
    TFakeSerialPort* serial = nullptr;
};

// A listening TCP peer on 127.0.0.1 with an ephemeral port.
class TTcpPeer {
public:
    TTcpPeer() { server.listen(QHostAddress::LocalHost, 0); }

    quint16 Port() const { return server.serverPort(); }

    // The next accepted connection, or nullptr when none came in time.
    QTcpSocket* Accept() {
        if (!WaitUntil([this] { return server.hasPendingConnections(); }))
            return nullptr;
        return server.nextPendingConnection();
    }

    static QByteArray ReadAtLeast(QTcpSocket* socket, qsizetype count) {
        QByteArray data;
        WaitUntil([&] {
            data += socket->readAll();
            return data.size() >= count;
        });
        return data;
    }

    QTcpServer server;
};

// Points the host at the controller simulator: its pseudo-terminal (the
// printed device path) as the serial port, or its TCP port on 127.0.0.1.
inline void UseSimulatorLine(TLinkHost& host, const QString& simulatorAddress, bool pty) {
    if (pty) {
        host.PortSettings().PortType = TPortType::Serial;
        host.PortSettings().Serial.Port = simulatorAddress;
    } else {
        host.PortSettings().PortType = TPortType::Tcp;
        host.PortSettings().Net = {QStringLiteral("127.0.0.1"), static_cast<quint16>(simulatorAddress.toUInt())};
    }
}

// One request through OpenChannel; the answer bytes without the placeholder.
inline int RequestThrough(IControllerLink& link, const TStancDescription& station, const TDinamicByteArray& request,
                          TDinamicByteArray& answerBytes) {
    TSimpleOrbelineQuery query;
    query.Data = request;
    TDataReceiv answer;
    const int result = link.OpenChannel(station, query, answer);
    answerBytes.assign(answer.Data.begin() + (answer.Data.empty() ? 0 : 1), answer.Data.end());
    return result;
}

// A short request to the station with the id given, where only the result
// counts (the station's route decides the line).
inline int ShortRequest(IControllerLink& link, int32_t stationId) {
    TStancDescription station;
    station.Id = stationId;
    TDinamicByteArray answer;
    return RequestThrough(link, station, {0x01, 0x02, 0x03}, answer);
}
