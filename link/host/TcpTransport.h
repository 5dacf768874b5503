// Port type 4: a TCP/IP client to the chosen station's address. The port
// counts as open only while the socket is connected, or still connecting
// when the connect wait ended: a refused connect fails the open, a send that
// finds the socket unconnected fails and drops the port, and the peer
// closing the line drops it too, with whatever it sent that is still
// unread, so the next send connects again. Socket errors other than the
// peer's close are shown in an error box. The socket holds at most
// kReadBufferBytes unread: a peer that sends faster than the program reads
// is held back by TCP itself.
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
    TTransportAbilities Abilities() const override;
    std::optional<bool> CarrierDetect() override { return std::nullopt; }

protected:
    qint64 Write(const QByteArray& bytes) override;
    QByteArray Read(qint64 maxBytes) override;

private:
    bool Connecting() const;
    void OnError(QAbstractSocket::SocketError error);

    const TNetConnectData& target_;
    QTcpSocket socket_;
};
