// Adding one route to a 10,000-row Path.db and deleting one, side by side
// with opening (reading every row of) the same table. Each add and delete
// rewrites the whole table through a copy, so it is measured against the
// read it cannot be faster than. Plain and keyed tables.
#include "ParadoxTable.h"
#include "StationFixtures.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

constexpr int kRoutes = 10000;

struct TBigTable {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Path.db"));

    explicit TBigTable(bool keyed) {
        TStationFixture fixture;
        for (int32_t id = 1; id <= kRoutes; ++id)
            fixture.Routes.push_back({id, id % 500 + 1, id % 20, QStringLiteral("Маршрут №%1").arg(id),
                                      QString::number(id % 100), QStringLiteral("8495%1").arg(id), QString(), QString(),
                                      id % 500 == 0});
        fixture.KeyedRoutes = keyed;
        WriteStationFixture(dir.path(), fixture);
    }
};

void BM_OpenTable(benchmark::State& state) {
    TBigTable table(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(TParadoxTable::Open(table.path).Records().size());
}
BENCHMARK(BM_OpenTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AddRoute(benchmark::State& state) {
    TBigTable table(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TParadoxTable::AddRow(table.path, [](TParadoxRecord& row) {
            row.Set(u"StancId", int64_t(1));
            row.Set(u"Name", QStringLiteral("Новый"));
        }));
    }
}
BENCHMARK(BM_AddRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DeleteRoute(benchmark::State& state) {
    TBigTable table(state.range(0) != 0);
    int64_t next = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TParadoxTable::DeleteRows(
            table.path, [&](const TParadoxRecord& row) { return row.Integer(u"Id") == next; }));
        ++next;
    }
}
BENCHMARK(BM_DeleteRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
