// Loading 20 copies of the test plug-in through the host (listing, the
// ownership checks, the sort, dlopen, ProjectLibInit, GetActions with the
// icons decoded and checked) against the bare work on the same files:
// dlopen, dlsym, ProjectLibInit and GetActions into a list that only counts.
// "Fresh" copies were never loaded before (the program's case: plug-ins load
// once at start); "loaded" ones are already in the process, so dlopen only
// finds them and the host's own work shows. The bare loads run first, so a
// process grown by earlier loads never favours the host.
#include "plugins/PluginHost.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <memory>

namespace {

constexpr int kCopies = 20;

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "bench_plugins";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A program folder whose "TC65" holds the copies, in name order.
class TCopies {
public:
    TCopies() {
        QDir(dir_.path()).mkpath(QStringLiteral("TC65"));
        for (int i = 0; i < kCopies; ++i) {
            paths_.push_back(QDir(dir_.path()).filePath(QStringLiteral("TC65/plugin-%1.so").arg(i, 2, 10, QChar('0'))));
            QFile::copy(QStringLiteral(TEST_PLUGIN), paths_.back());
        }
    }
    QString ProgramFolder() const { return dir_.path(); }
    const std::vector<QString>& Paths() const { return paths_; }

private:
    QTemporaryDir dir_;
    std::vector<QString> paths_;
};

class TSilentUi : public IPluginHostUi {
public:
    void SetHostEnabled(bool) override {}
    void AddLog(const QString&) override {}
};

struct TCountingList {
    IProjectActionList Base;
    int Count = 0;
};

const IProjectActionListVtbl kCountingTable = {[](IProjectActionList* self, const TVisualDescription*) -> int32_t {
    ++reinterpret_cast<TCountingList*>(self)->Count;
    return 0;
}};

class TPlainHost {
public:
    IProjectHost* Interface() { return &base_; }

private:
    static const IProjectHostVtbl kTable;
    IProjectHost base_{&kTable};
};

const IProjectHostVtbl TPlainHost::kTable = {
    [](IProjectHost*, const TProjectGuid*, void**) -> int32_t { return PROJECT_E_NOINTERFACE; },
    [](IProjectHost*) -> uint32_t { return 1; },
    [](IProjectHost*) -> uint32_t { return 1; },
    [](IProjectHost*, int32_t, const void**) -> int32_t { return -1; },
    [](IProjectHost*, int32_t) -> int32_t { return -1; },
};

bool Fresh(const benchmark::State& state) { return state.range(0) == 1; }

void BM_PlainLoad(benchmark::State& state) {
    EnsureApplication();
    std::unique_ptr<TCopies> copies = std::make_unique<TCopies>();
    TPlainHost host;
    std::vector<IProjectLib*> libs;
    for (auto _ : state) {
        state.PauseTiming();
        for (IProjectLib* lib : libs)
            lib->Vtbl->Release(lib);
        libs.clear();
        if (Fresh(state))
            copies = std::make_unique<TCopies>();
        state.ResumeTiming();
        int actions = 0;
        for (const QString& path : copies->Paths()) {
            void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            auto init = reinterpret_cast<TProjectLibInit>(handle ? dlsym(handle, PROJECT_LIB_INIT_NAME) : nullptr);
            IProjectLib* lib = nullptr;
            if (!init || init(host.Interface(), QCoreApplication::instance(), &lib) != 0 || !lib) {
                state.SkipWithError("a copy did not load");
                return;
            }
            TCountingList list{{&kCountingTable}};
            lib->Vtbl->GetActions(lib, &list.Base);
            actions += list.Count;
            libs.push_back(lib);
        }
        benchmark::DoNotOptimize(actions);
    }
    for (IProjectLib* lib : libs)
        lib->Vtbl->Release(lib);
}

void BM_LoadPlugins(benchmark::State& state) {
    EnsureApplication();
    std::unique_ptr<TCopies> copies = std::make_unique<TCopies>();
    TSilentUi ui;
    std::unique_ptr<TPluginHost> host;
    for (auto _ : state) {
        state.PauseTiming();
        host.reset();
        if (Fresh(state))
            copies = std::make_unique<TCopies>();
        const QString settings = QDir(copies->ProgramFolder()).filePath(QStringLiteral("Configurators.ini"));
        state.ResumeTiming();
        host = std::make_unique<TPluginHost>(settings, QCoreApplication::instance(), ui);
        host->LoadPlugins(copies->ProgramFolder());
        if (host->Buttons().size() != 3 * kCopies) {
            state.SkipWithError("a copy did not load");
            return;
        }
    }
}

// Fresh copies stay loaded for the rest of the run: a fixed, small number of
// rounds keeps the process from growing without end.
constexpr int kFreshRounds = 15;

BENCHMARK(BM_PlainLoad)->ArgName("fresh")->Arg(1)->Iterations(kFreshRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlugins)->ArgName("fresh")->Arg(1)->Iterations(kFreshRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoad)->ArgName("fresh")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlugins)->ArgName("fresh")->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
