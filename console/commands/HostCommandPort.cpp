/*
 * Adapts the link host to the userware start's serial port: each check forwards to the host, and
 * Write sends the bytes as one link packet.
 */
#include "commands/HostCommandPort.h"

#include "host/LinkHost.h"

#include <algorithm>

bool THostSerialCommandPort::ReachesModule() { return host_.LineAbilities().ReachesModule; }

bool THostSerialCommandPort::IsOpen() { return host_.PortOpen(); }

bool THostSerialCommandPort::Open() { return host_.OpenPort(); }

bool THostSerialCommandPort::Write(const QByteArray& bytes, QString& error) {
    TLinkPacket packet;
    // Count is the smaller of the two sizes, so copy_n stays within Bytes.
    packet.Count = int32_t(std::min<qsizetype>(bytes.size(), TLinkPacket::kBytesSize));
    std::copy_n(bytes.constData(), packet.Count, packet.Bytes.begin());
    if (host_.TransmitPacket(packet))
        return true;
    error = QStringLiteral("Не удалось записать в СОМ-порт.");
    return false;
}
