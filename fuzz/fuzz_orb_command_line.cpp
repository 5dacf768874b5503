// The COM server's command line comes from a registry store anyone may
// have written: any bytes become a program, its arguments and its folder,
// or nothing, and never a call without a program.
#include "core/ServerControl.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto call = orb::ComServerCall(line);
    if (!call)
        return 0;
    if (call->program.trimmed().isEmpty() || !QDir::isAbsolutePath(call->folder))
        std::abort();
    // Every word the call holds was in the line: splitting adds nothing.
    qsizetype length = call->program.size();
    for (const QString& argument : call->arguments)
        length += argument.size();
    if (length > line.size())
        std::abort();
    return 0;
}
