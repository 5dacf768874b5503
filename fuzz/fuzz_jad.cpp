// Userware descriptors (JAD) as an operator may choose them: any bytes,
// through the key reader and the descriptor parser.
#include "userware/JadFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* key : {"MIDlet-Jar-Size", "MIDlet-Version", "Build-Time", ""}) {
        const auto value = JadValue(bytes, key);
        // A value never runs past a line end nor keeps blanks at its ends.
        if (value && (value->contains(QLatin1Char('\n')) || value->contains(QLatin1Char('\r')) ||
                      value->startsWith(QLatin1Char(' ')) || value->endsWith(QLatin1Char(' '))))
            std::abort();
    }
    const TJadParse parsed = ParseJad(bytes);
    if (parsed.Jad.has_value() == !parsed.Error.isEmpty())
        std::abort();
    if (parsed.Jad && (parsed.Jad->JarSize < 0 || !parsed.Jad->BuildTime.isValid() || parsed.Jad->Data != bytes))
        std::abort();
    return 0;
}
