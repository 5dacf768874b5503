// Command lines for the device pool: arguments of any bytes, one per line.
// The pool comes only from an argument that names "devpool", and the pipe
// name built from it keeps its fixed beginning.
#include "host/VirtualPort.h"

#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList arguments =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(u'\n');
    const int pool = DevicePoolNumber(arguments);
    const bool named = std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
        return argument.contains(QStringLiteral("devpool"), Qt::CaseInsensitive);
    });
    if (pool != 0 && !named)
        std::abort();
    if (!VirtualPortPipeName(1, pool).startsWith(QStringLiteral("PipeVirtualPort1m")))
        std::abort();
    return 0;
}
