// The family's store file under what a site can do to it, through the port
// list exports as a family program calls them, without a QApplication: a
// full disk (a child process whose file-size limit stands in for it) and
// something other than a regular file in the store's place. The store must
// come out as it was, and the export must say it failed.
#include "OrbTools.h"

#include "ChildProcess.h"
#include "NonRegularFiles.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TraceCapture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        previous_ = qgetenv("DESK_MACHINE_REGISTRY");
        qputenv("DESK_MACHINE_REGISTRY", QFile::encodeName(Store()));
    }
    void TearDown() override { qputenv("DESK_MACHINE_REGISTRY", previous_); }
    QString Store() const { return dir_.filePath(QStringLiteral("machine.ini")); }

    QTemporaryDir dir_;
    QByteArray previous_;
};

// A store of at least the given size: the family's other keys around the
// port list.
QByteArray StoreOfSize(qsizetype size) {
    QByteArray store = "[Software\\K&V\\Orbeline2000\\ComServer\\Ports]\n0=COM1,9600\n1=COM2,19200\n";
    for (int key = 0; store.size() < size; ++key) {
        store += "[Software\\K&V\\Orbeline2000\\Objects\\" + QByteArray::number(key) + "]\n";
        for (int value = 0; value < 20; ++value)
            store += "Value" + QByteArray::number(value) + "=" + QByteArray(40, char('a' + value)) + "\n";
    }
    return store;
}

// Three lines stored; the result and whether the list came back freed.
QStringList StoreThreePorts() {
    TOrbStringList* list = OrbStringListMake();
    for (const char* port : {"COM3,9600", "COM4,38400", "COM5,115200"})
        OrbStringListAppend(list, port, 0);
    const bool stored = WriteAndFreePortList(&list);
    return {stored ? "stored" : "not stored", list ? "list kept" : "list freed"};
}

TEST_F(StoreFile, AFullDiskLeavesTheStoreByteForByteAndTheExportFails) {
    struct TCase {
        const char* name;
        qsizetype storeBytes;
        rlim_t room;  // what the disk takes before it is full
    };
    const TCase cases[] = {
        // Smaller than Qt's write buffer: a buffered save failed only at its flush.
        {"a small store", 4 * 1024, 1024},
        {"a store of a megabyte", 1024 * 1024, 64 * 1024},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = StoreOfSize(c.storeBytes);
        WriteFile(Store(), before);
        const TChildRun run = RunInChild(
            [] {
                TTraceCapture trace;
                QStringList lines = StoreThreePorts();
                lines += trace.Lines(QStringLiteral("desk.platform"));
                return lines;
            },
            {c.room});
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        ASSERT_GE(run.Lines.size(), 2);
        EXPECT_EQ(run.Lines[0], "not stored");
        EXPECT_EQ(run.Lines[1], "list freed");
        EXPECT_TRUE(ReadFile(Store()) == before) << "the store changed";
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList({"machine.ini", "machine.ini.lock"}))
            << "no temporary file left behind";
        // No window to show: the trace says which file and why.
        EXPECT_FALSE(run.Lines.filter(QStringLiteral("not written")).filter(Store()).isEmpty())
            << run.Lines.join('\n').toStdString();
    }

    // With room on the disk the same call goes through.
    EXPECT_EQ(StoreThreePorts(), QStringList({"stored", "list freed"}));
    TOrbStringList* read = nullptr;
    ASSERT_TRUE(CreateAndReadPortList(&read));
    ASSERT_EQ(read->Count, 3);
    EXPECT_STREQ(read->Items[2].Text, "COM5,115200");
    OrbStringListFree(read);
}

TEST_F(StoreFile, SomethingElseInTheStoresPlaceIsNeitherReadNorWritten) {
    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        QFile::remove(Store());
        QDir(Store()).removeRecursively();
        ASSERT_TRUE(MakeNonRegularFile(Store(), c.kind));
        // A read of a FIFO or /dev/zero used to wait or grow for ever: the
        // child's time limit turns that into a failure.
        const TChildRun run = RunInChild(
            [] {
                TOrbStringList* read = nullptr;
                const bool listed = CreateAndReadPortList(&read);
                QStringList lines{listed && read && read->Count == 0 ? "read as empty" : "read something"};
                OrbStringListFree(read);
                return lines + StoreThreePorts();
            },
            {std::nullopt, 20000});
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        EXPECT_EQ(run.Lines, QStringList({"read as empty", "not stored", "list freed"}));
        EXPECT_TRUE(IsStillNonRegularFile(Store(), c.kind));
    }
}

}  // namespace
