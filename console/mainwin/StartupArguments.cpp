/*
 * Reads the first command-line argument as a station Id.
 */
#include "StartupArguments.h"

std::optional<int32_t> StationIdArgument(const QStringList& arguments) {
    if (arguments.isEmpty())
        return std::nullopt;
    const QString& first = arguments.first();
    bool ok = false;
    // For example, both "$1F" and "31" give 31.
    const int32_t id = first.startsWith(QLatin1Char('$')) ? first.mid(1).toInt(&ok, 16) : first.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return id;
}
