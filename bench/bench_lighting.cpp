// Generating one year of the lighting schedule, with and without the
// economy and dimmer windows, and the sun calculation alone.
#include "ScheduleGenerator.h"
#include "SunRiseTime.h"

#include <benchmark/benchmark.h>

namespace {

TGeneratorInputs MoscowInputs() {
    TGeneratorInputs inputs;
    inputs.Twilight = 6;
    inputs.SummerTime = true;
    inputs.Year = 2024;
    return inputs;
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

}  // namespace

BENCHMARK_MAIN();
