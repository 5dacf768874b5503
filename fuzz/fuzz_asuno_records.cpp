// Schedule and correction answers from the controller: the readers must stop
// inside the bytes whatever the records announce, and what they read must
// write back to the same bytes.
#include "asuno/AsunoWire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    size_t position = 0;
    const TAsunoDayList days = ReadDayList(bytes, position);
    if (position > size)
        std::abort();
    TDinamicByteArray written;
    AppendDayList(written, days);
    if (written.size() != position || (position > 0 && std::memcmp(written.data(), data, position) != 0)) {
        std::abort();
    }

    position = 0;
    const TAsunoCorrectionList corrections = ReadCorrectionList(bytes, position);
    if (corrections.Count() > TAsunoCorrectionList::MaxCorrections || position > size)
        std::abort();
    written.clear();
    AppendCorrectionList(written, corrections);
    if (written.size() != position || (position > 0 && std::memcmp(written.data(), data, position) != 0)) {
        std::abort();
    }
    return 0;
}
