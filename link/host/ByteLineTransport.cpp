#include "ByteLineTransport.h"

#include "HostTrace.h"

#include <algorithm>

namespace {

QByteArray PacketBytes(const TLinkPacket& packet) {
    const int count = std::clamp<int>(packet.Count, 0, TLinkPacket::kBytesSize);
    return QByteArray(reinterpret_cast<const char*>(packet.Bytes.data()), count);
}

}  // namespace

bool TByteLineTransport::SendPacket(TLinkPacket& packet) { return WriteBytes(PacketBytes(packet)); }

bool TByteLineTransport::SendReceipt(const TLinkPacket& receipt) { return WriteBytes(PacketBytes(receipt)); }

bool TByteLineTransport::WriteBytes(const QByteArray& bytes) {
    const qint64 written = Write(bytes);
    if (written < 0)
        return false;
    host_.Ui().LogRawBlock(QStringLiteral("TX"), bytes);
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
    host_.BlockReceived(*this, ReadAll());
}
