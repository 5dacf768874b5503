// One receive block as the COM server's client library hands it over: a
// 32-bit count and the bytes. A count out of range is refused; otherwise
// the records carry every byte once, in order, none more than the record
// holds, and a block that fits one record stays whole.

#include "host/ComServerTransport.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    int32_t count = 0;
    std::memcpy(&count, data, 4);
    // The library promises the count's bytes: a shorter input is padded.
    std::vector<uint8_t> block(data, data + size);
    if (count > 0 && count <= kMaxComServerBlock && size_t(count) + 4 > size)
        block.resize(size_t(count) + 4, 0x90);
    const std::optional<QByteArray> bytes = ComServerBlockBytes(block.data());
    if (count < 0 || count > kMaxComServerBlock) {
        if (bytes)
            std::abort();
        return 0;
    }
    if (!bytes || bytes->size() != count)
        std::abort();
    const std::vector<TLinkPacket> records = ComServerRecords(*bytes);
    QByteArray joined;
    for (const TLinkPacket& record : records) {
        if (record.Count < 0 || record.Count > int32_t(TLinkPacket::kBytesSize) || record.Kind != lpkReceived ||
            record.Last != 1)
            std::abort();
        joined.append(reinterpret_cast<const char*>(record.Bytes.data()), record.Count);
    }
    if (joined != *bytes || (count <= int32_t(TLinkPacket::kBytesSize) && records.size() != 1))
        std::abort();
    return 0;
}
