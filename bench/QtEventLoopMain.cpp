// The entry of the benchmarks that run the link over real lines: the link's
// waits serve the Qt event loop, so a QCoreApplication must exist before the
// first benchmark starts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
