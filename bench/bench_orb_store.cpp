// The family's registry store through liborbtools' exports, side by side
// with one plain read of the same file (TIniFile::Load: the file read and
// split into lines, the least any store call does). ParIdIndexOf looks up
// the last of n values in the family's branch: at 8,000 values it should
// cost no more than 3 times the plain read. The port and driver lists of n
// entries show that a list costs one read too, not one per entry.
#include "IniFile.h"
#include "OrbTools.h"
#include "ScratchFiles.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// What a store file holds: the family's branch with n values, n port
// settings or n drivers (each alone, so the plain read costs what the call's
// own read costs).
enum class TStoreKind { Parameters, Ports, Drivers };

QByteArray StoreText(TStoreKind kind, int n) {
    QByteArray text;
    if (kind == TStoreKind::Parameters) {
        text = "[Software\\K&V\\Orbeline2000]\n";
        for (int i = 0; i < n; ++i)
            text += QByteArray::number(i) + "=Параметр номер " + QByteArray::number(i) + '\n';
    } else if (kind == TStoreKind::Ports) {
        text = "[Software\\K&V\\Orbeline2000\\ComServer\\Ports]\n";
        for (int i = n; i-- > 0;)
            text += QByteArray::number(i) + "=COM" + QByteArray::number(i + 1) + ":9600,n,8,1\n";
    } else {
        for (int i = 0; i < n; ++i)
            text += "[Software\\K&V\\Orbeline2000\\BLD\\Driver" + QByteArray::number(i) +
                    "]\nIdDriver=" + QByteArray::number(i) + "\nDllFileName=driver" + QByteArray::number(i) + ".so\n\n";
    }
    return text;
}

// A machine-wide store file in a folder of its own; the store variable
// names it while the object lives.
class TBenchStore {
public:
    TBenchStore(TStoreKind kind, int n) : path_(folder_.filePath(QStringLiteral("machine.ini"))) {
        const QByteArray text = StoreText(kind, n);
        if (!WriteScratchFile(path_, text))
            std::abort();
        setenv("DESK_MACHINE_REGISTRY", QFile::encodeName(path_).constData(), 1);
    }
    ~TBenchStore() { unsetenv("DESK_MACHINE_REGISTRY"); }
    const QString& Path() const { return path_; }

private:
    QTemporaryDir folder_;
    QString path_;
};

void BM_ParIdIndexOf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TBenchStore store(TStoreKind::Parameters, n);
    char text[64];
    for (auto _ : state)
        if (!ParIdIndexOf(n - 1, text, sizeof text, nullptr))
            state.SkipWithError("ParIdIndexOf found nothing");
}
BENCHMARK(BM_ParIdIndexOf)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The yardstick: the same file read and split into lines once.
void BM_PlainReadOfTheFile(benchmark::State& state, TStoreKind kind) {
    const TBenchStore store(kind, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TIniFile ini;
        if (!ini.Load(store.Path()))
            state.SkipWithError("the store file could not be read");
        benchmark::DoNotOptimize(ini);
    }
}
BENCHMARK_CAPTURE(BM_PlainReadOfTheFile, Parameters, TStoreKind::Parameters)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainReadOfTheFile, Ports, TStoreKind::Ports)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainReadOfTheFile, Drivers, TStoreKind::Drivers)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_CreateAndReadPortList(benchmark::State& state) {
    const TBenchStore store(TStoreKind::Ports, static_cast<int>(state.range(0)));
    TOrbStringList* list = nullptr;
    for (auto _ : state)
        if (!CreateAndReadPortList(&list) || list->Count != state.range(0))
            state.SkipWithError("the port list was not read whole");
    OrbStringListFree(list);
}
BENCHMARK(BM_CreateAndReadPortList)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_FillBLDList(benchmark::State& state) {
    const TBenchStore store(TStoreKind::Drivers, static_cast<int>(state.range(0)));
    TOrbStringList* list = OrbStringListMake();
    for (auto _ : state)
        if (!FillBLDList(list) || list->Count != state.range(0))
            state.SkipWithError("the driver list was not read whole");
    OrbStringListFree(list);
}
BENCHMARK(BM_FillBLDList)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
