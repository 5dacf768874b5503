// Userware archives (JAR) as an operator may choose them: any bytes, read
// as a zip through minizip's memory functions, every entry unpacked and
// checked. Replay inputs in fuzz/replay/jar_check/ hold archives whose
// entries share one stream, run into the directory or promise gigabytes.
#include "userware/JarCheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    qint64 unpacked = 0;
    TCheckControl control;
    control.Progress = [&](qint64 done, qint64 total) {
        // Nothing is unpacked past what the directory declared, nor past what a package holds.
        if (done > total || total > kMaxPackageBytes)
            std::abort();
        unpacked = done;
    };
    const auto defect = JarDefect(bytes, control);
    // Fewer bytes than an empty archive's end record can hold nothing.
    if (!defect && size < 22)
        std::abort();
    // A check cancelled at its first buffer never passes an archive that unpacks to something.
    if (!defect && unpacked > 0) {
        TCheckControl cancelled;
        cancelled.Cancelled = [] { return true; };
        if (!JarDefect(bytes, cancelled))
            std::abort();
    }
    return 0;
}
