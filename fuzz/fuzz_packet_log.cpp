// Whatever the lines bring, in any mode and at any pace: raw blocks and
// whole records (with any count) into the packet log. It never holds more
// than 100 lines, and no line it shows carries a line break or another
// control character but the tab after a heading.
#include "FuzzInput.h"

#include "linkwindows/PacketLogLogic.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input(data, size);
    QDateTime now(QDate(2026, 1, 1), QTime(0, 0));
    TPacketLogLogic log([&] { return now; });
    while (!input.Empty()) {
        const uint8_t op = input.Byte();
        now = now.addMSecs(input.Byte() * 8);
        log.SetMode(TPacketLogMode(op % 3));
        if (op & 0x80) {
            TLinkPacket packet;
            packet.Kind = input.Byte();
            packet.Route = static_cast<uint16_t>(input.Number(2));
            packet.Reserve = input.Number(4);
            packet.Count = static_cast<int32_t>(input.Number(4));
            const std::vector<uint8_t> bytes = input.Take(input.Byte());
            std::copy(bytes.begin(), bytes.end(), packet.Bytes.begin());
            log.LogPacket(packet, op & 0x40 ? TPacketDirection::Sent : TPacketDirection::Received);
        } else {
            const std::vector<uint8_t> bytes = input.Take(input.Byte());
            log.LogRawData(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
                           op & 0x40 ? TRawDirection::Sent : TRawDirection::Received);
        }
        if (log.Lines().size() > TPacketLogLogic::kLineLimit)
            std::abort();
        for (const QString& line : log.Lines())
            for (const QChar c : line)
                if (c.unicode() < 0x20 && c != u'\t')
                    std::abort();
    }
    return 0;
}
