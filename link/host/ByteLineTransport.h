// The shared half of the lines that carry frames as plain bytes (the serial
// port and the TCP/IP client): a packet or a receipt goes out as its bytes
// stand and is logged as sent, and what arrives is handed to the host's
// receive path in slices of at most kReadSliceBytes, the event loop getting
// its turn between two slices: a far end that sends without pause cannot
// hold up the program. A subclass supplies only its device's write and
// read.
#pragma once

#include "LinkTransport.h"

#include <QTimer>

class TByteLineTransport : public ILinkTransport {
public:
    // Small enough that the receive path runs over it in a moment, whatever
    // the bytes (a receipt for every frame end included).
    static constexpr qint64 kReadSliceBytes = 4096;

    bool SendPacket(TLinkPacket& packet) final;
    bool SendReceipt(const TLinkPacket& receipt) final;

    // Writes the bytes on the line. True when the line took all of them;
    // whatever it took is logged as sent.
    bool WriteBytes(const QByteArray& bytes);

protected:
    explicit TByteLineTransport(ILinkTransportHost& host);

    // The device's read signal: hands one slice of what waits to the host,
    // and the next once pending events are served; leaves it all unread
    // while the program closes.
    void BytesWaiting();

    // The count the device took, or -1 when the line is not there to take
    // any.
    virtual qint64 Write(const QByteArray& bytes) = 0;
    // At most maxBytes of what waits, oldest first.
    virtual QByteArray Read(qint64 maxBytes) = 0;

    ILinkTransportHost& host_;

private:
    QTimer nextSlice_;
};
