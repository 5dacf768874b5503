// The dial-out device's bytes as a line may bring them: chunks cut anywhere,
// receipts inside frames, wrong routes, overlong frames. The reply buffer
// never grows past a frame's limit, and a receipt goes back only for a
// reply the parser takes as the device's own.
#include "route/DialReplies.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    TModemSettings modem;
    // Most inputs use the route 12AA, so that the reversed route AA21 can
    // be hit; the first two bytes otherwise.
    modem.Dgi = (data[0] & 1) ? 0x12AA : uint16_t(data[0] << 8 | data[1]);
    bool ticket = false;
    size_t at = 2;
    while (at < size) {
        // The length byte is taken first: in one expression with "size - at"
        // the order is unspecified, and the chunk could run one byte past the input.
        const uint8_t head = data[at++];
        const size_t length = std::min<size_t>(head % 48, size - at);
        TLinkPacket packet;
        packet.Count = static_cast<int32_t>(length);
        std::copy_n(data + at, length, packet.Bytes.begin());
        at += length;
        // A receipt goes back only while the buffer holds a reply the
        // parser takes as the device's own.
        FeedDeviceReply(modem, packet, ticket, [&] {
            if (ParseDeviceReply(modem) < 0)
                std::abort();
        });
        if (modem.ModemReply.size() > kDeviceFrameLimit + 1)
            std::abort();
    }
    return 0;
}
