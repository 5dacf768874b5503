// The shared half of the lines that carry frames as plain bytes (the serial
// port and the TCP/IP client): a packet or a receipt goes out as its bytes
// stand and is logged as sent, and whatever arrives is handed to the host's
// receive path as one block. A subclass supplies only its device's write and
// read.
#pragma once

#include "LinkTransport.h"

class TByteLineTransport : public ILinkTransport {
public:
    bool SendPacket(TLinkPacket& packet) final;
    bool SendReceipt(const TLinkPacket& receipt) final;

    // Writes the bytes on the line. True when the line took all of them;
    // whatever it took is logged as sent.
    bool WriteBytes(const QByteArray& bytes);

protected:
    explicit TByteLineTransport(ILinkTransportHost& host) : host_(host) {}

    // The device's read signal: hands everything waiting to the host, or
    // leaves it unread while the program closes.
    void BytesWaiting();

    // The count the device took, or -1 when the line is not there to take
    // any.
    virtual qint64 Write(const QByteArray& bytes) = 0;
    virtual QByteArray ReadAll() = 0;

    ILinkTransportHost& host_;
};
