// The userware package check against the archives that once froze the
// program, each beside the largest archive a real package could be: a 1 MB
// JAR whose 300 or 10 directory entries share one stream of 1 GiB, one entry
// declaring 4 GiB, a "JAR" of 1 GiB of zeros, and entries unpacking to the
// 64 MB limit (the longest check a sound package can take; the window shows
// its progress meanwhile).
#include "CraftedZip.h"
#include "ScratchFiles.h"

#include "userware/UserwarePackage.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr qint64 kGiB = 1024LL * 1024 * 1024;
const QByteArray kManifest = "Manifest-Version: 1.0\n";

// Entries sharing one stream of size zero bytes: 1 GiB deflates to about 1 MB.
QByteArray Sharing(int entries, qint64 size) {
    static const QByteArray stream = Deflated({}, kGiB);
    static const uint32_t crc = Crc({}, kGiB);
    TCraftedZip zip;
    zip.Whole(kJarManifest, kManifest);
    const uint32_t offset = zip.Local("f000", stream);
    for (int i = 0; i < entries; ++i)
        zip.Entry(QByteArray::number(i).rightJustified(3, '0').prepend('f'), offset, uint32_t(stream.size()),
                  uint32_t(size), crc);
    return zip.Bytes();
}

QByteArray Zeros(qint64 declared, qint64 real) {
    TCraftedZip zip;
    zip.Whole(kJarManifest, kManifest);
    const QByteArray packed = Deflated({}, real);
    zip.Entry("zeros", zip.Local("zeros", packed), uint32_t(packed.size()), uint32_t(declared), Crc({}, real));
    return zip.Bytes();
}

void CheckArchive(benchmark::State& state, const QByteArray& archive, bool accepted) {
    for (auto _ : state) {
        const auto defect = JarDefect(archive);
        if (defect.has_value() == accepted)
            state.SkipWithError("unexpected verdict");
        benchmark::DoNotOptimize(defect);
    }
    state.counters["archive_bytes"] = double(archive.size());
}

void BM_TheShared1GiBStreamIn300Entries(benchmark::State& state) { CheckArchive(state, Sharing(300, kGiB), false); }
BENCHMARK(BM_TheShared1GiBStreamIn300Entries)->Unit(benchmark::kMillisecond);

void BM_TheShared1GiBStreamIn10Entries(benchmark::State& state) { CheckArchive(state, Sharing(10, kGiB), false); }
BENCHMARK(BM_TheShared1GiBStreamIn10Entries)->Unit(benchmark::kMillisecond);

void BM_OneEntryDeclaring4GiB(benchmark::State& state) { CheckArchive(state, Zeros(0xFFFFFFF0, 1 << 20), false); }
BENCHMARK(BM_OneEntryDeclaring4GiB)->Unit(benchmark::kMillisecond);

void BM_EntriesUnpackingToTheLimit(benchmark::State& state) {
    const qint64 size = kMaxPackageBytes - kManifest.size();
    CheckArchive(state, Zeros(size, size), true);
}
BENCHMARK(BM_EntriesUnpackingToTheLimit)->Unit(benchmark::kMillisecond);

// The whole choice, files and all: the JAR a sparse file of 1 GiB.
void BM_AJarOf1GiBOfZeros(benchmark::State& state) {
    QTemporaryDir folder;
    QFile jar(folder.filePath("KW.jar"));
    if (!jar.open(QIODevice::WriteOnly) || !jar.resize(kGiB)) {
        state.SkipWithError("no sparse file");
        return;
    }
    jar.close();
    if (!WriteScratchFile(folder.filePath("KW.jad"),
                          "MIDlet-Version: 3.10.2R2\nMIDlet-Jar-Size: 1073741824\nBuild-Time: 20240305140709\n")) {
        state.SkipWithError("no descriptor");
        return;
    }
    for (auto _ : state) {
        const TPackageChoice choice = LoadUserwarePackage(folder.filePath("KW.jad"));
        if (choice.Package)
            state.SkipWithError("accepted");
        benchmark::DoNotOptimize(choice);
    }
}
BENCHMARK(BM_AJarOf1GiBOfZeros)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
