// Userware archives (JAR) as an operator may choose them: any bytes, read
// as a zip through minizip's memory functions, every entry unpacked and
// checked.
#include "userware/JarCheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto defect = JarDefect(bytes);
    // Fewer bytes than an empty archive's end record can hold nothing.
    if (!defect && size < 22)
        std::abort();
    return 0;
}
