// Unpacks arbitrary bytes as a received frame's data (any length, any marker
// bits) and packs arbitrary data and unpacks it again, which must give the
// data back. Buffers are sized exactly so that any overrun is caught.
#include "FrameCodec.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> received(data, data + size);
    int count = static_cast<int>(received.size());
    UnpackSevenBit(received.data(), count);
    if (count < 0 || count > static_cast<int>(size))
        std::abort();

    const int length = static_cast<int>(size);
    std::vector<uint8_t> packed(data, data + size);
    packed.resize(PackedLength(length));
    int packedCount = length;
    PackSevenBit(packed.data(), packedCount);
    if (packedCount != PackedLength(length))
        std::abort();
    for (int i = 0; i < packedCount; ++i) {
        if (packed[i] < 0x80)  // a packed byte can never be a control byte
            std::abort();
    }
    int unpackedCount = packedCount;
    UnpackSevenBit(packed.data(), unpackedCount);
    if (unpackedCount != length || !std::equal(data, data + size, packed.begin()))
        std::abort();
    return 0;
}
