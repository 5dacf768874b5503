// The two lines the simulator offers a program: a TCP server on 127.0.0.1
// (one client at a time; a new client replaces the old one) and a
// pseudo-terminal pair whose far end the program opens as a serial port.
#pragma once

#include "SimFrames.h"

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

class TSimTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Writes all bytes; false when no client is there to take them.
    virtual bool Write(const TBytes& bytes) = 0;
    // Ends the client's connection after the bytes already written.
    virtual void CloseClient() = 0;
    // Bytes written but not yet gone out on the line.
    virtual qint64 Backlog() const { return 0; }
    // Takes no more connections: a client that comes later is refused. A
    // line that has no connections to refuse stays as it is.
    virtual void Refuse() {}
    // What the program must be given: the port number, or the device path.
    virtual QString Address() const = 0;

signals:
    void Received(const TBytes& bytes);
    void ClientConnected();
    void ClientDisconnected();
};

class TTcpTransport : public TSimTransport {
    Q_OBJECT
public:
    using TSimTransport::TSimTransport;
    // Port 0 takes a free port.
    bool Listen(quint16 port, QString& error);
    bool Write(const TBytes& bytes) override;
    void CloseClient() override;
    qint64 Backlog() const override;
    void Refuse() override;
    QString Address() const override;

private:
    void Accept();

    QTcpServer* server_ = nullptr;
    QTcpSocket* client_ = nullptr;
};

class TPtyTransport : public TSimTransport {
    Q_OBJECT
public:
    using TSimTransport::TSimTransport;
    ~TPtyTransport() override;
    // linkPath, when given, becomes a symbolic link to the program's end.
    bool Open(const QString& linkPath, QString& error);
    bool Write(const TBytes& bytes) override;
    // A line cannot be hung up here; the bytes simply stop.
    void CloseClient() override {}
    QString Address() const override { return slavePath_; }

private:
    void ReadMaster();

    int master_ = -1;
    // Held open so the line survives the program closing and reopening it.
    int slave_ = -1;
    QString slavePath_;
    QString linkPath_;
    QSocketNotifier* notifier_ = nullptr;
};
