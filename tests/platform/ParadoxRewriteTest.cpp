// Rows added to and deleted from a table through a copy: checked with an
// independent reader over pxlib alone (pxdump) and gnumeric's ssconvert.
#include "ParadoxTable.h"
#include "StationFixtures.h"

#include "PlatformTestSupport.h"
#include "TableOracles.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ParadoxRewrite : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        TStationFixture fixture = SampleStationFixture({});
        fixture.KeyedRoutes = GetParam();
        WriteStationFixture(dir.path(), fixture);
    }
    QString Table() const { return dir.filePath(QStringLiteral("Path.db")); }
    // An empty index path tells DumpTable that there is no index to read.
    QString Index() const { return GetParam() ? dir.filePath(QStringLiteral("Path.PX")) : QString(); }

    QTemporaryDir dir;
};

TEST_P(ParadoxRewrite, AddAndDeleteKeepTheHeaderAndEveryOtherRow) {
    const TTableDump before = DumpTable(Table(), Index());
    const QString name = QStringLiteral("Резервный канал");
    // AddRow lets the callback fill the named fields of a new row and returns the Id given to it.
    const int64_t id = TParadoxTable::AddRow(Table(), [&](TParadoxRecord& row) {
        row.Set(u"StancId", int64_t(3));
        row.Set(u"Num", int64_t(12));
        row.Set(u"Name", name);
        row.Set(u"Label", false);
    });
    // The fixture's four rows hold Ids up to 4, so the new row gets 5, and the header's autoinc
    // follows it.
    EXPECT_EQ(id, 5) << "one above every Id";
    const TTableDump added = DumpTable(Table(), Index());
    for (const char* kept : {"filetype", "codepage", "blocksize", "keyfields", "tablename"})
        EXPECT_EQ(added.Header.at(kept), before.Header.at(kept)) << kept;
    EXPECT_EQ(added.Header.at("filetype"), GetParam() ? u"0" : u"2");
    EXPECT_EQ(added.Header.at("records"), u"5");
    EXPECT_EQ(added.Header.at("autoinc"), u"5");
    ASSERT_EQ(added.Rows.size(), 5);
    EXPECT_EQ(added.Rows.mid(0, 4), before.Rows) << "other rows byte for byte, nulls included";
    // Fields left unset come back as null, Label false shows as 0, and the name is stored in CP866
    // and compared as hex bytes.
    EXPECT_EQ(added.Rows.at(4), QStringLiteral("5 3 12 %1 null null null null 0").arg(PythonCp866Hex(name)));
    if (GetParam()) {
        EXPECT_EQ(added.IndexCovers, 5);
    }

    // Deleting the highest Id does not give it out again.
    EXPECT_EQ(TParadoxTable::DeleteRows(Table(), [](const TParadoxRecord& row) { return row.Integer(u"Id") == 5; }), 1);
    const TTableDump deleted = DumpTable(Table(), Index());
    EXPECT_EQ(deleted.Rows, before.Rows);
    // Deleting Id 5 leaves autoinc at 5, which is why the next AddRow below returns 6 and not 5
    // again.
    EXPECT_EQ(deleted.Header.at("autoinc"), u"5");
    if (GetParam()) {
        EXPECT_EQ(deleted.IndexCovers, 4);
    }
    EXPECT_EQ(TParadoxTable::AddRow(Table(), [](TParadoxRecord& row) { row.Set(u"StancId", int64_t(1)); }), 6);

    // gnumeric reads the rewritten table too.
    const auto csv = ReadWithSsconvert(Table());
    ASSERT_FALSE(csv.empty());
    // One header line plus five rows: the four from the fixture and the one with Id 6.
    EXPECT_EQ(csv.size(), 1u + 5u);
}

TEST_P(ParadoxRewrite, RefusalsLeaveTheFilesAsTheyWere) {
    const QByteArray table = ReadFile(Table());
    const QByteArray index = GetParam() ? ReadFile(Index()) : QByteArray();
    // Each refusal must leave the table and index byte for byte as they were, with no .new file
    // beside them.
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(ReadFile(Table()), table) << what;
        if (GetParam()) {
            EXPECT_EQ(ReadFile(Index()), index) << what;
        }
        EXPECT_FALSE(QFile::exists(Table() + QStringLiteral(".new"))) << what;
    };
    EXPECT_THROW(TParadoxTable::AddRow(Table(), [](TParadoxRecord& row) { row.Set(u"Path", QStringLiteral("12345")); }),
                 EParadoxError);
    unchanged("a route text longer than its field");
    EXPECT_THROW(TParadoxTable::AddRow(Table(), [](TParadoxRecord& row) { row.Set(u"Name", QStringLiteral("€")); }),
                 EParadoxError);
    unchanged("a name outside CP866");
    EXPECT_THROW(TParadoxTable::AddRow(Table(), [](TParadoxRecord& row) { row.Set(u"Missing", int64_t(1)); }),
                 EParadoxError);
    unchanged("a field the table does not have");

    // The mere presence of a secondary index file next to the table makes any change refused.
    WriteFile(dir.filePath(QStringLiteral("Path.X02")), QByteArray("secondary"));
    EXPECT_THROW(TParadoxTable::DeleteRows(Table(), [](const TParadoxRecord&) { return true; }), EParadoxError);
    unchanged("a secondary index beside the table");
    QFile::remove(dir.filePath(QStringLiteral("Path.X02")));

    // A second process holds the lock past the layer's wait.
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {Table() + QStringLiteral(".lock"), QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 60")});
    // Waiting for "held" makes sure the other process owns the lock before AddRow tries to take
    // it.
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    EXPECT_THROW(TParadoxTable::AddRow(Table(), [](TParadoxRecord& row) { row.Set(u"StancId", int64_t(1)); }),
                 EParadoxError);
    holder.kill();
    holder.waitForFinished(60000);
    unchanged("the lock held by another process");

    // A table cut to its first 0x900 bytes must be refused, and the damaged file left exactly as
    // it was.
    WriteFile(Table(), table.left(0x900));
    EXPECT_THROW(TParadoxTable::AddRow(Table(), [](TParadoxRecord&) {}), EParadoxError);
    EXPECT_EQ(ReadFile(Table()), table.left(0x900)) << "a damaged table";
}

INSTANTIATE_TEST_SUITE_P(PlainAndKeyed, ParadoxRewrite, ::testing::Bool());

}  // namespace
