/*
 * Both sends go through WriteBytes, which logs the block and checks the count the device took. A
 * zero-interval single-shot timer re-enters BytesWaiting, so a long backlog is read one slice per
 * event-loop turn.
 */
#include "ByteLineTransport.h"

#include "HostTrace.h"

#include <algorithm>

namespace {

QByteArray PacketBytes(const TLinkPacket& packet) {
    // The clamp keeps a bad Count from reading past the 256-byte array; a negative Count sends
    // nothing.
    const int count = std::clamp<int>(packet.Count, 0, TLinkPacket::kBytesSize);
    return QByteArray(reinterpret_cast<const char*>(packet.Bytes.data()), count);
}

}  // namespace

TByteLineTransport::TByteLineTransport(ILinkTransportHost& host) : host_(host) {
    nextSlice_.setSingleShot(true);
    nextSlice_.setInterval(0);
    QObject::connect(&nextSlice_, &QTimer::timeout, [this] { BytesWaiting(); });
}

bool TByteLineTransport::SendPacket(TLinkPacket& packet) { return WriteBytes(PacketBytes(packet)); }

bool TByteLineTransport::SendReceipt(const TLinkPacket& receipt) { return WriteBytes(PacketBytes(receipt)); }

bool TByteLineTransport::WriteBytes(const QByteArray& bytes) {
    const qint64 written = Write(bytes);
    if (written < 0)
        return false;
    host_.Ui().LogRawBlock(QStringLiteral("TX"), bytes);
    // Reached after logging, so a partial write still shows in the operator's log while the caller
    // gets false.
    if (written != bytes.size()) {
        qCDebug(lcHost) << "send failed: the line took" << written << "of" << bytes.size() << "bytes";
        return false;
    }
    return true;
}

void TByteLineTransport::BytesWaiting() {
    if (host_.LinkState().LinkClosing) {
        qCDebug(lcHost) << "received bytes left unread: the program is closing";
        return;
    }
    const QByteArray slice = Read(kReadSliceBytes);
    if (slice.isEmpty())
        return;
    host_.BlockReceived(*this, slice);
    // A full slice may have left more behind, which the device does not
    // announce again.
    if (slice.size() == kReadSliceBytes)
        nextSlice_.start();
}
