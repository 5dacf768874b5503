// Round trips through the program's link host and packet protocol to the
// controller simulator in its own process: a small exchange and a 4096-byte
// request (21 packets of 200 data bytes, the program's packet size), over TCP
// on 127.0.0.1 and, for comparison, over a pseudo-terminal with receipts.
#include "SimulatorLink.h"

#include <benchmark/benchmark.h>

namespace {

enum TLineArg { kTcp = 0, kPty = 1 };

void RoundTrip(benchmark::State& state, const TDinamicByteArray& request) {
    TSimulatorLink link(state, R"({"answers": [{"match": "AA", "answer": "AA00"}]})", state.range(0) == kPty);
    if (!link.Started())
        return;
    TSimpleOrbelineQuery query;
    query.Data = request;
    for (auto _ : state) {
        TDataReceiv answer;
        if (link.Host().OpenChannel(link.Station().Station, query, answer) != ocAnswered) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(request.size()));
}

void BM_SmallExchange(benchmark::State& state) { RoundTrip(state, {0x01, 0x02, 0x00, 0x00, 0x00, 0x00}); }

void BM_Request4096(benchmark::State& state) { RoundTrip(state, TwoByteAnswerRequest(4096)); }

BENCHMARK(BM_SmallExchange)->ArgName("pty")->Arg(kTcp)->Arg(kPty)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Request4096)->ArgName("pty")->Arg(kTcp)->Arg(kPty)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
