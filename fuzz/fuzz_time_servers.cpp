// The time-server catalogue loader over any bytes: it either refuses the
// whole file (and keeps nothing) or keeps only hosts that can stand in the
// controller's list, and never hangs on entities or deep nesting.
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
            if (host.isEmpty() || !TimeServerHostProblem(host).isEmpty())
                std::abort();
            (void)hierarchy.HostDescription(host);
        }
    (void)ParseTimeServers(hierarchy.Recommended);
    return 0;
}
