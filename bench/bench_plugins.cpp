// Loading 20 copies of the test plug-in through the host (listing, the
// ownership checks, the sort, dlopen, ProjectLibInit, GetActions with the
// icons decoded and checked) against the bare work on the same kind of
// files: dlopen, dlsym, ProjectLibInit and GetActions into a list that only
// counts. "Fresh" copies were never loaded before (the program's case:
// plug-ins load once at start); "loaded" ones are already in the process, so
// dlopen only finds them and the host's own work shows. The time reported is
// the host's per 20 plug-ins; the counters give the bare time and the ratio.
#include "plugins/PluginHost.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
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
        if (!QDir(dir_.path()).mkpath(QStringLiteral("TC65")))
            std::abort();
        for (int i = 0; i < kCopies; ++i) {
            paths_.push_back(QDir(dir_.path()).filePath(QStringLiteral("TC65/plugin-%1.so").arg(i, 2, 10, QChar('0'))));
            if (!QFile::copy(QStringLiteral(TEST_PLUGIN), paths_.back()))
                std::abort();  // fewer copies would measure fewer loads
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

// dlopen, dlsym, ProjectLibInit and GetActions of each copy; the libraries
// are released again afterwards (not timed).
std::vector<IProjectLib*> PlainLoad(const TCopies& copies, TPlainHost& host) {
    std::vector<IProjectLib*> libs;
    for (const QString& path : copies.Paths()) {
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        auto init = reinterpret_cast<TProjectLibInit>(handle ? dlsym(handle, PROJECT_LIB_INIT_NAME) : nullptr);
        IProjectLib* lib = nullptr;
        if (!init || init(host.Interface(), QCoreApplication::instance(), &lib) != 0 || !lib)
            return {};
        TCountingList list{{&kCountingTable}, 0};
        lib->Vtbl->GetActions(lib, &list.Base);
        libs.push_back(lib);
    }
    return libs;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Both loads in every round, in turns first, each on copies of its own, so
// that the load of the machine and the growth of the process weigh on both
// alike. The time reported is the host's; the counters give both and their
// ratio.
void BM_LoadPluginsAgainstPlain(benchmark::State& state) {
    EnsureApplication();
    const bool fresh = state.range(0) == 1;
    TSilentUi ui;
    TPlainHost plainHost;
    std::unique_ptr<TCopies> plainCopies = std::make_unique<TCopies>();
    std::unique_ptr<TCopies> hostCopies = std::make_unique<TCopies>();
    double plainMs = 0;
    double hostMs = 0;
    bool hostFirst = false;
    for (auto _ : state) {
        if (fresh) {
            plainCopies = std::make_unique<TCopies>();
            hostCopies = std::make_unique<TCopies>();
        }
        const QString settings = QDir(hostCopies->ProgramFolder()).filePath(QStringLiteral("Configurators.ini"));
        const double hostBefore = hostMs;
        std::vector<IProjectLib*> libs;
        std::unique_ptr<TPluginHost> host;
        const auto loadPlain = [&] {
            const auto start = std::chrono::steady_clock::now();
            libs = PlainLoad(*plainCopies, plainHost);
            plainMs += MsSince(start);
        };
        const auto loadHost = [&] {
            const auto start = std::chrono::steady_clock::now();
            host = std::make_unique<TPluginHost>(settings, QCoreApplication::instance(), ui);
            host->LoadPlugins(hostCopies->ProgramFolder());
            hostMs += MsSince(start);
        };
        hostFirst = !hostFirst;
        if (hostFirst) {
            loadHost();
            loadPlain();
        } else {
            loadPlain();
            loadHost();
        }
        if (libs.size() != kCopies || host->Buttons().size() != 3 * kCopies) {
            state.SkipWithError("a copy did not load");
            return;
        }
        for (IProjectLib* lib : libs)
            lib->Vtbl->Release(lib);
        state.SetIterationTime((hostMs - hostBefore) / 1000.0);
    }
    const double rounds = double(state.iterations());
    state.counters["plain_ms"] = plainMs / rounds;
    state.counters["host_ms"] = hostMs / rounds;
    state.counters["ratio"] = hostMs / plainMs;
}

// Fresh copies stay loaded for the rest of the run: a fixed number of rounds
// keeps the process from growing without end.
BENCHMARK(BM_LoadPluginsAgainstPlain)
    ->ArgName("fresh")
    ->Arg(1)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPluginsAgainstPlain)
    ->ArgName("fresh")
    ->Arg(0)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
