// The longest pause of the program's event loop while a controller answers
// one request with 100 MB of noise over TCP on 127.0.0.1 (tc65sim's garbage
// fault) and then closes the line: the link host reads all of it through its
// receive path, first into the request's exchange, then outside any
// exchange, receipting every frame end, while a 1 ms timer notes how late
// each of its ticks comes. The counter longest_stall_ms is the longest time
// between two ticks; ms_per_100MB the time the noise took to read.
#include "SimulatorLink.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

constexpr qint64 kNoiseBytes = 100'000'000;
constexpr int kTickMs = 1;
constexpr int kEndLimitMs = 600'000;

// The longest time between two ticks of a timer that runs while it lives.
class TStallWatch {
public:
    TStallWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, sinceTick_.nsecsElapsed() / 1e6);
            sinceTick_.restart();
        });
        sinceTick_.start();
        timer_.start(kTickMs);
    }
    double LongestMs() const { return std::max(longestMs_, sinceTick_.nsecsElapsed() / 1e6); }

private:
    QTimer timer_;
    QElapsedTimer sinceTick_;
    double longestMs_ = 0;
};

void BM_LongestStallWhile100MBOfNoiseArrive(benchmark::State& state) {
    TSimulatorLink link(state,
                        QStringLiteral(R"({"faults": [{"fault": "garbage", "size": %1}]})").arg(kNoiseBytes).toUtf8());
    if (!link.Started())
        return;
    TSimpleOrbelineQuery query;
    query.Data = {0x01, 0x02, 0x00, 0x00, 0x00, 0x00};
    double longestMs = 0;
    double readMs = 0;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        TStallWatch watch;
        TDataReceiv answer;
        link.Host().OpenChannel(link.Station().Station, query, answer);
        // The controller closes the line once all the noise is written; the
        // program lets go of the line when it reads the close. (The
        // simulator's log is read only afterwards: reading it here would
        // stall the loop being measured.)
        while (link.Host().PortOpen() && elapsed.elapsed() < kEndLimitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (link.Host().PortOpen()) {
            state.SkipWithError("the line was still open when the time was up");
            break;
        }
        longestMs = watch.LongestMs();
        readMs = double(elapsed.elapsed());
        if (link.Simulator().Log(QStringLiteral("noise")).empty()) {
            state.SkipWithError("the line closed before the noise was written");
            break;
        }
    }
    state.counters["longest_stall_ms"] = longestMs;
    state.counters["ms_per_100MB"] = readMs;
}

BENCHMARK(BM_LongestStallWhile100MBOfNoiseArrive)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
