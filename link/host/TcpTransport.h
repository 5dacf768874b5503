// Port type 4: a TCP/IP client to a station's address, the one the host
// aims it at for each request. The port counts as open only while the
// socket is connected, or still connecting when the connect wait ended: a
// refused connect fails the open, a send that finds the socket unconnected
// fails and drops the port, and the peer closing the line drops it too,
// with whatever it sent that is still unread, so the next send connects
// again. Socket errors other than the peer's close are shown in an error
// box. The socket holds at most kReadBufferBytes unread: a peer that sends
// faster than the program reads is held back by TCP itself.
#pragma once

#include "ByteLineTransport.h"
#include "PortSettings.h"

#include <QTcpSocket>

class TTcpTransport : public TByteLineTransport {
public:
    static constexpr int kConnectWaitMs = 10000;
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    // The target is the host's own, read at every open.
    TTcpTransport(ILinkTransportHost& host, const TNetConnectData& target);
    ~TTcpTransport() override;

    bool Open(QString& statusText) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    TTransportAbilities Abilities() const override;
    std::optional<bool> CarrierDetect() override { return std::nullopt; }

protected:
    qint64 Write(const QByteArray& bytes) override;
    QByteArray Read(qint64 maxBytes) override;

private:
    bool Connect(QString& statusText);
    bool Connecting() const;
    // The line went away by itself: closed, and the host hears of it.
    void Dropped();
    void OnError(QAbstractSocket::SocketError error);

    const TNetConnectData& target_;
    QTcpSocket socket_;
    // The last Open succeeded and the line has neither closed nor dropped
    // since. Not the socket's state: a send that finds the socket still
    // connecting drops the port, and the next send connects afresh.
    bool open_ = false;
};
