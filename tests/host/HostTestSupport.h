// Stand-ins for the window and the serial line around a link host, and the
// event-loop helpers the transport tests share.
#pragma once

#include "../common/TestApplication.h"

#include "host/LinkHost.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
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

// Records everything the host shows; answers the two questions it asks.
class TRecordingUi : public ILinkHostUi {
public:
    struct TRawBlock {
        QString Direction;
        QByteArray Bytes;
    };
    struct TCountdown {
        QString Text, Caption, ButtonText;
        int Seconds = 0;
    };

    void SetClockText(const QString& text) override { clockText = text; }
    void SetPortText(const QString& text) override { portText = text; }
    void SetStatusText(const QString& text) override { statusTexts.push_back(text); }
    void SetProgressPosition(int percent) override { progress.push_back(percent); }
    void AddLog(int level, const QString& text) override { logs.push_back({level, text}); }
    void LogRawBlock(const QString& direction, const QByteArray& bytes) override {
        rawBlocks.push_back({direction, bytes});
    }
    void LogPacket(const TLinkPacket& packet, TPacketDirection direction) override {
        loggedPackets.push_back({packet, direction});
    }
    void RunStopCommand() override {
        ++stopCommands;
        if (onStop)
            onStop();
    }
    void EnableViewCommands(bool enabled) override { viewCommands.push_back(enabled); }
    void SetToolButtonEnabled(TToolButton button, bool enabled) override {
        buttons[button] = enabled;
        ++buttonChanges;
    }
    bool ContinuousButtonDown() override { return continuousDown; }
    void ShowErrorMessage(const QString& text) override {
        errors.push_back(text);
        if (onError)
            onError(text);
    }
    void RunPasswordDialog(TDevicePassword& password) override {
        ++passwordDialogs;
        if (confirmPassword) {
            password.Password = passwordToEnter;
            password.Entered = true;
        }
    }
    void SetHostEnabled(bool enabled) override { hostEnabled = enabled; }
    void SetReadyIndicator(bool ready) override { readyIndicator = ready; }
    void SetReadyIndicatorVisible(bool visible) override { readyVisible = visible; }
    void ShowCountdownMessage(const QString& text, const QString& caption, const QString& buttonText,
                              int seconds) override {
        countdowns.push_back({text, caption, buttonText, seconds});
    }

    QByteArray Raw(const QString& direction) const {
        QByteArray all;
        for (const auto& block : rawBlocks)
            if (block.Direction == direction)
                all += block.Bytes;
        return all;
    }

    QString clockText, portText;
    std::vector<QString> statusTexts;
    std::vector<int> progress;
    std::vector<std::pair<int, QString>> logs;
    std::vector<TRawBlock> rawBlocks;
    std::vector<std::pair<TLinkPacket, TPacketDirection>> loggedPackets;
    int stopCommands = 0;
    std::function<void()> onStop;
    std::vector<bool> viewCommands;
    std::map<TToolButton, bool> buttons;
    int buttonChanges = 0;
    bool continuousDown = false;
    std::vector<QString> errors;
    std::function<void(const QString&)> onError;  // runs while the box is "open"
    int passwordDialogs = 0;
    bool confirmPassword = false;
    int32_t passwordToEnter = 0;
    bool hostEnabled = true;
    bool readyIndicator = false;
    bool readyVisible = false;
    std::vector<TCountdown> countdowns;
};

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
    QByteArray ReadAll() override { return std::exchange(pending, {}); }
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
struct THostFixture {
    THostFixture() {
        EnsureApplication();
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
