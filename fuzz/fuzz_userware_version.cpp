// Userware version texts as the controller reports them.
#include "messages/TC65.h"

#include <cstdlib>

// Decodes any bytes as UTF-8 and parses them as a userware version, then aborts unless the result
// lies in -1..kNewestKnownUserware, a -1 result leaves the preset output untouched, and any
// written version is non-negative and, capped at the newest, equals the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    constexpr int32_t kUntouched = -12345;
    int32_t version = kUntouched;
    const int32_t result = ParseUserwareVersion(text, version);
    if (result > kNewestKnownUserware || result < -1)
        std::abort();
    if (result == -1 && version != kUntouched)
        std::abort();
    if (version != kUntouched && (version < 0 || result != std::min(version, kNewestKnownUserware)))
        std::abort();
    return 0;
}
