// liborbtools's time exports per call, side by side with what they stand on:
// aligning, stepping and counting date-times against splitting the same
// date-times into their calendar fields with std::chrono (each within 3
// times as much); the system zone of a date-time against localtime_r on the
// same instants (within 10 times); reading a tick timer against
// clock_gettime(CLOCK_MONOTONIC) (within 1.5 times).
#include "OrbTools.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr size_t kDates = 1024;
constexpr double kUnixEpochDay = 25569.0;

// Date-times of 1990 .. 2060 at any millisecond.
std::vector<double> SampleDates() {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int64_t> ms(32874LL * 86400000, 58439LL * 86400000);
    std::vector<double> dates(kDates);
    for (double& d : dates)
        d = static_cast<double>(ms(rng)) / 86400000.0;
    return dates;
}

// The yardstick: a date-time split into year, month, day and time of day with std::chrono.
int64_t ChronoSplit(double d) {
    using namespace std::chrono;
    const sys_time<milliseconds> at{milliseconds(std::llround((d - kUnixEpochDay) * 86400000.0))};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    return int(date.year()) + unsigned(date.month()) + unsigned(date.day()) + time.hours().count() +
           time.minutes().count() + time.seconds().count() + time.subseconds().count();
}

void BM_ChronoSplit(benchmark::State& state) {
    const std::vector<double> dates = SampleDates();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ChronoSplit(dates[i++ % kDates]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChronoSplit);

// Kinds month, day, hour, minute, millisecond with counts that cut something off.
const TTimeDiscret kSteps[] = {{2, 3, 0}, {3, 2, 0}, {4, 1, 0}, {5, 15, 0}, {8, 250, 0}};

void BM_CorrectDateForDiscret(benchmark::State& state) {
    const std::vector<double> dates = SampleDates();
    const TTimeDiscret& step = kSteps[state.range(0)];
    size_t i = 0;
    for (auto _ : state) {
        double d = dates[i++ % kDates];
        benchmark::DoNotOptimize(CorrectDateForDiscret(&d, &step, true));
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CorrectDateForDiscret)->DenseRange(0, 4);

void BM_IncDiscret(benchmark::State& state) {
    const std::vector<double> dates = SampleDates();
    const TTimeDiscret& step = kSteps[state.range(0)];
    size_t i = 0;
    for (auto _ : state) {
        double d = dates[i++ % kDates];
        benchmark::DoNotOptimize(IncDiscret(&d, &step));
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IncDiscret)->DenseRange(0, 4);

void BM_DiscretsInInterval(benchmark::State& state) {
    const std::vector<double> dates = SampleDates();
    const TTimeDiscret& step = kSteps[state.range(0)];
    size_t i = 0;
    int32_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DiscretsInInterval(&step, dates[i % kDates], dates[(i + 1) % kDates], &count));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiscretsInInterval)->DenseRange(0, 4);

// Two splits per call, as DiscretsInInterval makes.
void BM_ChronoSplitTwo(benchmark::State& state) {
    const std::vector<double> dates = SampleDates();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ChronoSplit(dates[i % kDates]) + ChronoSplit(dates[(i + 1) % kDates]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChronoSplitTwo);

void BM_GetSystemZone(benchmark::State& state) {
    const std::vector<double> dates = SampleDates();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetSystemZone(dates[i++ % kDates]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetSystemZone);

void BM_LocaltimeR(benchmark::State& state) {
    const std::vector<double> dates = SampleDates();
    size_t i = 0;
    tm fields{};
    for (auto _ : state) {
        const auto seconds = static_cast<time_t>((dates[i++ % kDates] - kUnixEpochDay) * 86400.0);
        benchmark::DoNotOptimize(localtime_r(&seconds, &fields));
        benchmark::DoNotOptimize(fields.tm_isdst);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocaltimeR);

void BM_GetTickTimerElapsedMilliSeconds(benchmark::State& state) {
    TTickTimer timer;
    InitializeTickTimer(&timer);
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTickTimerElapsedMilliSeconds(&timer));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetTickTimerElapsedMilliSeconds);

void BM_ClockGettimeMonotonic(benchmark::State& state) {
    timespec now{};
    for (auto _ : state) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(now);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClockGettimeMonotonic);

}  // namespace

BENCHMARK_MAIN();
