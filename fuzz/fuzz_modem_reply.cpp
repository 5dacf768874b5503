// The modem's reply bytes as a line may bring them: chunks cut anywhere,
// each appended to the reply buffer and parsed, as the dial's waits and the
// line watch do. The parser must stay within its buffer and answer only its
// own word indexes.
#include "route/DialReplies.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TModemSettings modem;
    size_t at = 0;
    while (at < size) {
        // The length byte is taken first: in one expression with "size - at"
        // the order is unspecified, and the chunk could run one byte past the input.
        const uint8_t head = data[at++];
        const size_t length = std::min<size_t>(head % 64, size - at);
        TLinkPacket packet;
        packet.Count = static_cast<int32_t>(length);
        std::copy_n(data + at, length, packet.Bytes.begin());
        at += length;
        AppendModemReply(modem, packet);
        // Several parses per chunk, as several wait steps may pass.
        for (int turn = 0; turn < 3; ++turn) {
            const qsizetype before = modem.ModemReply.size();
            const int answer = ParseModemReply(modem);
            if (answer < maNone || answer > maNoAnswer)
                std::abort();
            if (answer == maNone && !modem.ModemLine.isEmpty())
                std::abort();
            if (answer != maNone && (modem.ModemLine.size() < 2 || modem.ModemReply.size() >= before))
                std::abort();
        }
    }
    return 0;
}
