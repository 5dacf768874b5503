// Generating one year of the lighting schedule, with and without the
// economy and dimmer windows, and the sun calculation alone; the year chart
// with its totals and the totals alone, against the generation of the same
// year; and the whole year written to the controller simulator over TCP
// against a file block of the same size sent the same way.
#include "ScheduleGenerator.h"
#include "SimulatorLink.h"
#include "SunRiseTime.h"
#include "YearChartImage.h"
#include "messages/TC65.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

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

// What "Состояние АСУНО за год" does: the picture and both label texts.
void BM_YearChartAndTotals(benchmark::State& state) {
    const TAsunoDayList& days = MoscowYear();
    for (auto _ : state) {
        benchmark::DoNotOptimize(YearChartImage(days));
        const TYearTotals totals = YearTotals(days);
        benchmark::DoNotOptimize(WorkTimeText(totals));
        benchmark::DoNotOptimize(TotalTimeText(totals));
    }
}
BENCHMARK(BM_YearChartAndTotals);

void BM_YearTotals(benchmark::State& state) {
    const TAsunoDayList& days = MoscowYear();
    for (auto _ : state)
        benchmark::DoNotOptimize(YearTotals(days));
}
BENCHMARK(BM_YearTotals);

// One request to the simulator's controller model over TCP, again and again.
void Exchange(benchmark::State& state, const TC65Request& request) {
    TSimulatorLink link(state, R"({"controller": {}})");
    if (!link.Started())
        return;
    for (auto _ : state) {
        const auto response = request.Execute(link.Host(), link.Station());
        if (!response || response->Status != rsNoData) {
            state.SkipWithError("not acknowledged");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(request.Bytes().size()));
}

TC65Request WholeYear() {
    TC65Request request(tc65::kWriteDays);
    request.AddDayList(MoscowYear());
    return request;
}

void BM_WriteTheWholeYear(benchmark::State& state) { Exchange(state, WholeYear()); }

// A file block whose payload (name, count, append flag, data) is as long as
// the year's.
void BM_FileBlockOfTheSameSize(benchmark::State& state) {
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
    Exchange(state, request);
}

BENCHMARK(BM_WriteTheWholeYear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileBlockOfTheSameSize)->Unit(benchmark::kMillisecond)->UseRealTime();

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
