// The time-server catalogue loader over any bytes: it either refuses the
// whole file (and keeps nothing) or keeps only hosts and recommended entries
// that can stand in the controller's list, and never hangs on entities or deep nesting.
#include "params/TimeServers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    THostsHierarchy hierarchy;
    const auto refusal = LoadServerCatalogueBytes(hierarchy, bytes, QStringLiteral("sntp-servers.xml"));
    if (refusal && (hierarchy.Count() != 0 || !hierarchy.Recommended.isEmpty() || refusal->isEmpty()))
        std::abort();
    for (int i = 0; i < hierarchy.Count(); ++i)
        for (int j = 0; j < hierarchy.Items(i)->Count(); ++j) {
            const QString& host = hierarchy.Items(i)->Items(j)->Host;
            if (!TimeServerEntryProblem({QStringLiteral("sntp"), host}).isEmpty())
                std::abort();
            (void)hierarchy.HostDescription(host);
        }
    for (const TTimeServerEntry& entry : ParseTimeServers(hierarchy.Recommended))
        if (!TimeServerEntryProblem(entry).isEmpty())
            std::abort();
    return 0;
}
