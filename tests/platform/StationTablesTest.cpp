/*
 * Tests the station-table layer over a sample set of Paradox tables, which WriteStationFixture
 * writes into a temporary folder before each test. Results are checked through the layer's own
 * readers and, where the file itself matters, through ssconvert as an independent reader. Other
 * tests run the fixture tool as a separate program from a JSON description, and put non-regular
 * files in a table's place, trying each read and write in a child process with a time limit.
 */
#include "StationFixtures.h"
#include "StationTables.h"

#include "PlatformTestSupport.h"

#include "ChildProcess.h"
#include "NonRegularFiles.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StationTables : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder = dir.path();

    void SetUp() override {
        TSampleOptions options;
        // The simulator port is what NetParams.db must give back as IPPort, 40123.
        options.SimulatorPort = 40123;
        WriteStationFixture(folder, SampleStationFixture(options));
    }

    // The Label column as an independent reader sees it, by station Id.
    std::map<QString, QString> LabelsSeenBySsconvert(const QString& table, int keyColumn) {
        auto rows = ReadWithSsconvert(QDir(folder).filePath(table));
        EXPECT_FALSE(rows.empty()) << "ssconvert could not read " << table.toStdString();
        std::map<QString, QString> labels;
        // Row 0 of ssconvert's output is the field header, so data starts at row 1; the Label is
        // taken from the last column and keyed by the column keyColumn picks.
        for (size_t i = 1; i < rows.size(); ++i)
            labels[rows[i].value(keyColumn)] = rows[i].last();
        return labels;
    }
};

TEST_F(StationTables, TheFixtureReadsBackThroughAnIndependentReader) {
    auto rows = ReadWithSsconvert(QDir(folder).filePath(QStringLiteral("Stanc.db")));
    ASSERT_EQ(rows.size(), 4u);
    // The header row holds one "Name,Type,Size" cell per field, so cell 3 describes the Name field
    // and its 40-byte size.
    EXPECT_EQ(rows[0].value(3), QStringLiteral("Name,A,40"));
    // ssconvert shows a logical value as TRUE or FALSE.
    EXPECT_EQ(rows[1], (QStringList{"1", "1", "101", "Котельная №1", "10", "0", "0", "TRUE"}));
    EXPECT_EQ(rows[2].value(3), QStringLiteral("Водозабор"));
    auto net = ReadWithSsconvert(QDir(folder).filePath(QStringLiteral("NetParams.db")));
    ASSERT_EQ(net.size(), 2u);
    EXPECT_EQ(net[1], (QStringList{"1", "127.0.0.1", "40123"}));
}

TEST_F(StationTables, RowsBecomePlainRecords) {
    auto stations = ReadStations(folder);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[2].Name, QStringLiteral("Подстанция Северная"));
    EXPECT_EQ(stations[1].Typ, 3);
    EXPECT_TRUE(stations[0].Label);
    auto types = ReadStationTypes(folder);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[1].Program, QStringLiteral("tc3conf"));
    EXPECT_EQ(ReadRoutes(folder).size(), 4u);
    EXPECT_EQ(ReadNetParams(folder).at(0).IPPort, 40123);
}

TEST_F(StationTables, RouteLoadingFindsTheChosenRouteAndTheAddress) {
    // FindChosenRoute gives the labelled route of station 3; station 99 has none, and
    // FindNetParams finds no address for station 3.
    auto route = FindChosenRoute(folder, 3);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->Id, 3);
    EXPECT_EQ(route->Num, 10);
    EXPECT_EQ(route->Telefon, QStringLiteral("84950000000"));
    auto address = FindNetParams(folder, 1);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->IPAddress, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(FindNetParams(folder, 3));
    EXPECT_FALSE(FindChosenRoute(folder, 99));
}

TEST_F(StationTables, ChoosingAStationLeavesExactlyOneLabel) {
    // MarkChosenStation returns how many rows it wrote, so a second call for the station already
    // chosen writes none.
    EXPECT_EQ(MarkChosenStation(folder, 3), 2);  // station 1 cleared, station 3 set
    auto labels = LabelsSeenBySsconvert(QStringLiteral("Stanc.db"), 0);
    EXPECT_EQ(labels, (std::map<QString, QString>{{"1", "FALSE"}, {"2", "FALSE"}, {"3", "TRUE"}}));
    auto stations = ReadStations(folder);
    EXPECT_EQ(stations[0].Name, QStringLiteral("Котельная №1"));  // the rest of each row untouched
    EXPECT_EQ(MarkChosenStation(folder, 3), 0);
}

TEST_F(StationTables, ChoosingARouteTouchesOnlyThatStationsRoutes) {
    // Routes 1 and 2 keep their TRUE labels because only station 3's routes are touched: route 4
    // is set and route 3 cleared.
    MarkChosenRoute(folder, 3, 4);
    auto labels = LabelsSeenBySsconvert(QStringLiteral("Path.db"), 0);
    EXPECT_EQ(labels, (std::map<QString, QString>{{"1", "TRUE"}, {"2", "TRUE"}, {"3", "FALSE"}, {"4", "TRUE"}}));
    EXPECT_EQ(FindChosenRoute(folder, 3)->Id, 4);
}

TEST_F(StationTables, TableNamesMatchWhateverTheirCase) {
    // The table's file is found whatever the case of its name, so the renamed STANC.DB is still
    // read.
    QDir(folder).rename(QStringLiteral("Stanc.db"), QStringLiteral("STANC.DB"));
    EXPECT_EQ(StationTableFile(folder, kStationTable), QDir(folder).filePath(QStringLiteral("STANC.DB")));
    EXPECT_EQ(ReadStations(folder).size(), 3u);
}

TEST_F(StationTables, AMissingTableRaises) {
    QDir(folder).remove(QStringLiteral("Path.db"));
    // A missing table throws EParadoxError instead of giving no route.
    EXPECT_THROW(FindChosenRoute(folder, 1), EParadoxError);
}

TEST(StationFixtureTool, WritesTheTablesAJsonDescriptionGives) {
    QTemporaryDir dir;
    QString json = dir.filePath(QStringLiteral("fixture.json"));
    // The first description is complete and must read back through the station readers; the second
    // gives a Name the tool must refuse with exit code 1, naming the field on stderr.
    WriteFile(json, R"({"stations": [{"Id": 7, "NetId": 2, "Num": 17, "Name": "Насосная", "Typ": 10}],
                       "types": [{"TypNum": 10, "TypName": "ТС65", "Program": "desktc65"}],
                       "routes": [{"Id": 1, "StancId": 7, "Num": 1, "Path": "12", "Label": true}],
                       "netParams": [{"StancId": 7, "IPAddress": "127.0.0.1", "IPPort": 5001}]})");
    QString out = dir.filePath(QStringLiteral("db"));
    QProcess tool;
    tool.start(QStringLiteral(DESK_FIXTURES_TOOL), {QStringLiteral("--out"), out, QStringLiteral("--json"), json});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(ReadStations(out).at(0).Name, QStringLiteral("Насосная"));
    EXPECT_EQ(FindChosenRoute(out, 7)->Path, QStringLiteral("12"));

    WriteFile(json, R"({"stations": [{"Id": 1, "Name": "Имя длиннее сорока букв — столько не войдёт"}]})");
    tool.start(QStringLiteral(DESK_FIXTURES_TOOL), {QStringLiteral("--out"), out, QStringLiteral("--json"), json});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("Name"));
}

// Something other than a regular file in the place of the station table is
// refused at once, reading and writing, with a message naming it; a FIFO
// once held the open for ever, so each try runs in a child with a time limit.
TEST_F(StationTables, SomethingElseInATablesPlaceIsRefusedByName) {
    const QString table = QDir(folder).filePath(QStringLiteral("Stanc.db"));
    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a file or a folder, so both removals are tried.
        ASSERT_TRUE(QFile::remove(table) || QDir(table).removeRecursively());
        ASSERT_TRUE(MakeNonRegularFile(table, c.kind));
        // Returns the EParadoxError message, or "not refused" when the call succeeds, so the
        // checks below fail on that text.
        const auto refusal = [](const std::function<void()>& use) {
            try {
                use();
            } catch (const EParadoxError& error) {
                return QString::fromUtf8(error.what());
            }
            return QStringLiteral("not refused");
        };
        // Both tries run in a child with a 20 s limit, so an open that would block ends the child
        // rather than the test run; each returned string becomes one of run.Lines.
        const TChildRun run = RunInChild(
            [&] {
                return QStringList{refusal([&] { ReadStations(folder); }),
                                   refusal([&] { MarkChosenStation(folder, 1); })};
            },
            {std::nullopt, 20000});
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        for (const QString& line : run.Lines) {
            EXPECT_TRUE(line.contains(table)) << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("это не обычный файл"))) << line.toStdString();
        }
        // Neither reading nor writing may replace the object with a regular file.
        EXPECT_TRUE(IsStillNonRegularFile(table, c.kind));
    }
}

}  // namespace
