// Loading a generated 1 MiB time-server catalogue, side by side with a bare
// QXmlStreamReader pass over the same bytes (every token read, nothing kept).
#include "params/TimeServers.h"

#include <benchmark/benchmark.h>

#include <QXmlStreamReader>

namespace {

// Builds the catalogue in memory so both benchmarks read the same bytes. Regions of up to 50
// servers follow until the next server line, counted with the closing tail, would pass
// kLargestServerCatalogue.
QByteArray Catalogue() {
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<serverlist recommended=\"sntp:h0.r0\">\n";
    const QByteArray tail = "</region>\n</serverlist>\n";
    for (int region = 0;; ++region) {
        bytes += QStringLiteral("<region name=\"Регион %1\">\n").arg(region).toUtf8();
        for (int server = 0; server < 50; ++server) {
            const QByteArray line =
                QStringLiteral("  <server name=\"Сервер %1 региона %2\" host=\"h%1.r%2.example\"/>\n")
                    .arg(server)
                    .arg(region)
                    .toUtf8();
            // Sizes are UTF-8 byte counts taken after toUtf8, so each Cyrillic letter weighs two
            // bytes. The last region is closed by the tail and may hold fewer than 50 servers.
            if (bytes.size() + line.size() + tail.size() > kLargestServerCatalogue) {
                bytes += tail;
                return bytes;
            }
            bytes += line;
        }
        bytes += "</region>\n";
    }
}

void BM_BareXmlPass(benchmark::State& state) {
    const QByteArray bytes = Catalogue();
    for (auto _ : state) {
        // A fresh reader each iteration parses from the first byte; the token count goes to
        // DoNotOptimize so the loop is kept.
        QXmlStreamReader xml(bytes);
        int tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_BareXmlPass)->Unit(benchmark::kMillisecond);

void BM_LoadCatalogue(benchmark::State& state) {
    const QByteArray bytes = Catalogue();
    for (auto _ : state) {
        // A new hierarchy each iteration, so every load starts empty.
        THostsHierarchy hierarchy;
        if (LoadServerCatalogueBytes(hierarchy, bytes, QStringLiteral("sntp-servers.xml")))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(hierarchy.Count());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
