// Generating one year of the lighting schedule, with and without the
// economy and dimmer windows, and the sun calculation alone; the year chart
// with its totals and the totals alone, side by side with the generation of
// the same year; and the whole year written to the controller simulator over
// TCP, side by side with a file block of the same size sent the same way.
#include "ScheduleGenerator.h"
#include "SimulatorLink.h"
#include "SunRiseTime.h"
#include "lighting/YearChartImage.h"
#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>

namespace {

TGeneratorInputs MoscowInputs() {
    TGeneratorInputs inputs;
    inputs.Twilight = 6;
    inputs.SummerTime = true;
    inputs.Year = 2024;
    return inputs;
}

const TAsunoDayList& MoscowYear() {
    static const TAsunoDayList days = GenerateYearSchedule(MoscowInputs()).Schedule->Days;
    return days;
}

void BM_GenerateYear(benchmark::State& state) {
    const TGeneratorInputs inputs = MoscowInputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(GenerateYearSchedule(inputs));
}
BENCHMARK(BM_GenerateYear);

void BM_GenerateYearWithEconomy(benchmark::State& state) {
    TGeneratorInputs inputs = MoscowInputs();
    MoveEconomyBar(inputs.EconomyEvents, KM1On, 22, 0);
    MoveEconomyBar(inputs.EconomyEvents, KM1Off, 10, 0);
    MoveEconomyBar(inputs.EconomyEvents, DimmerEnd, 16, 0);
    MoveEconomyBar(inputs.EconomyEvents, DimmerStart, 8, 2);
    inputs.Dimmer = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(GenerateYearSchedule(inputs));
}
BENCHMARK(BM_GenerateYearWithEconomy);

void BM_SunTimesOfOneDay(benchmark::State& state) {
    TSunRiseTime sun;
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sun.CalcSunTimes(56, 0, 3, 0, 1 + day, 2024, 6));
        day = (day + 1) % 31;
    }
}
BENCHMARK(BM_SunTimesOfOneDay);

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Both pieces of work in every round, in turns first, so that the load of
// the machine weighs on both alike. The time reported is the measured
// work's; the counters give both and their ratio. A piece of work returns
// false when it failed.
template <typename Measured, typename Against>
void SideBySide(benchmark::State& state, Measured measured, Against against) {
    double measuredMs = 0;
    double againstMs = 0;
    bool measuredFirst = false;
    for (auto _ : state) {
        bool ok = true;
        const double before = measuredMs;
        const auto runMeasured = [&] {
            const auto start = std::chrono::steady_clock::now();
            ok = measured() && ok;
            measuredMs += MsSince(start);
        };
        const auto runAgainst = [&] {
            const auto start = std::chrono::steady_clock::now();
            ok = against() && ok;
            againstMs += MsSince(start);
        };
        measuredFirst = !measuredFirst;
        if (measuredFirst) {
            runMeasured();
            runAgainst();
        } else {
            runAgainst();
            runMeasured();
        }
        if (!ok) {
            state.SkipWithError("the work failed");
            return;
        }
        state.SetIterationTime((measuredMs - before) / 1000.0);
    }
    const double rounds = double(state.iterations());
    state.counters["measured_ms"] = measuredMs / rounds;
    state.counters["against_ms"] = againstMs / rounds;
    state.counters["ratio"] = measuredMs / againstMs;
}

bool GenerateTheYear() {
    static const TGeneratorInputs inputs = MoscowInputs();
    benchmark::DoNotOptimize(GenerateYearSchedule(inputs));
    return true;
}

// What "Состояние АСУНО за год" does: the picture and both label texts,
// against generating the same year.
void BM_YearChartAndTotalsAgainstGeneration(benchmark::State& state) {
    const TAsunoDayList& days = MoscowYear();
    SideBySide(
        state,
        [&] {
            benchmark::DoNotOptimize(YearChartImage(days));
            const TYearTotals totals = YearTotals(days);
            benchmark::DoNotOptimize(WorkTimeText(totals));
            benchmark::DoNotOptimize(TotalTimeText(totals));
            return true;
        },
        GenerateTheYear);
}
BENCHMARK(BM_YearChartAndTotalsAgainstGeneration)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_YearTotalsAgainstGeneration(benchmark::State& state) {
    const TAsunoDayList& days = MoscowYear();
    SideBySide(
        state,
        [&] {
            benchmark::DoNotOptimize(YearTotals(days));
            return true;
        },
        GenerateTheYear);
}
BENCHMARK(BM_YearTotalsAgainstGeneration)->UseManualTime()->Unit(benchmark::kMicrosecond);

TC65Request WholeYear() {
    TC65Request request(tc65::kWriteDays);
    request.AddDayList(MoscowYear());
    return request;
}

// A file block whose payload (name, count, append flag, data) is as long as
// the year's.
TC65Request FileBlockOfTheSameSize() {
    const size_t size = WholeYear().Bytes().size();
    TC65Request request(tc65::kFileBlock);
    request.AddString(QStringLiteral("f"));
    const size_t header = request.Bytes().size() + 4 + 1;
    request.AddDWord(static_cast<uint32_t>(size - header));
    request.AddBoolean(false);
    std::vector<uint8_t> data(size - header);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    request.AddBytes(data);
    return request;
}

// The whole year written to the simulator's controller model over TCP,
// against a file block of the same size on the same link.
void BM_WholeYearAgainstFileBlock(benchmark::State& state) {
    TSimulatorLink link(state, R"({"controller": {}})");
    if (!link.Started())
        return;
    const TC65Request year = WholeYear();
    const TC65Request block = FileBlockOfTheSameSize();
    auto acknowledged = [&link](const TC65Request& request) {
        return ResponseAcknowledged(request.Execute(link.Host(), link.Station()).get());
    };
    SideBySide(
        state, [&] { return acknowledged(year); }, [&] { return acknowledged(block); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(year.Bytes().size()));
}
BENCHMARK(BM_WholeYearAgainstFileBlock)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The chart writes its numbers: fonts need the application, no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
