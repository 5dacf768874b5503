/*
 * Exercises the Paradox table reader and writer against small files built in a temporary folder.
 * Each test first calls MakeTable, which writes a two-row table with a long, an alpha, a short and
 * a logical field. It then reads the table back with Open, changes it through Edit's callback on
 * the rows, or inspects the raw bytes with ReadFile. Edit returns how many rows it wrote, and when
 * a value does not fit it must throw EParadoxError and leave the file byte for byte as it was. One
 * test holds the table's ".lock" file with flock to show that Edit waits until the lock is
 * released.
 */
#include "Cp866.h"
#include "ParadoxHeader.h"
#include "ParadoxTable.h"
#include "StationFixtures.h"

#include "PlatformTestSupport.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// Field list shared by every table the tests create, as name, kind and size; Name takes 10 bytes,
// which later tests probe with ten and eleven letters.
const TParadoxFields kFields = {{QStringLiteral("Id"), pftLong, 4},
                                {QStringLiteral("Name"), pftAlpha, 10},
                                {QStringLiteral("Kind"), pftShort, 2},
                                {QStringLiteral("Label"), pftLogical, 1}};

class ParadoxTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // dir must be declared before path, because members are initialised in declaration order and
    // path is built from dir's folder.
    QString path = dir.filePath(QStringLiteral("Small.db"));

    void MakeTable() {
        // The second row leaves Name and Label as a default TParadoxValue, which is written as a
        // null; the first row's Cyrillic name is the text later tests look for in CP866 bytes.
        TParadoxTable::Create(path, kFields,
                              {{int64_t(1), QStringLiteral("Первая"), int64_t(3), true},
                               {int64_t(2), TParadoxValue(), int64_t(-4), TParadoxValue()}});
    }
};

TEST_F(ParadoxTable, RowsComeBackByFieldNameWithNullsAsEmpty) {
    MakeTable();
    // Field names match whatever their case ("NAME", "kind"); a null text reads as an empty
    // QString and a null logical as false, while an unknown field throws instead of giving a null.
    auto table = TParadoxTable::Open(path);
    EXPECT_EQ(table.CodePage(), 866);
    ASSERT_EQ(table.Records().size(), 2u);
    const auto& first = table.Records()[0];
    EXPECT_EQ(first.Text(u"NAME"), QStringLiteral("Первая"));
    EXPECT_EQ(first.Integer(u"kind"), 3);
    EXPECT_TRUE(first.Boolean(u"Label"));
    const auto& second = table.Records()[1];
    EXPECT_TRUE(second.IsNull(u"Name"));
    EXPECT_EQ(second.Text(u"Name"), QString());
    EXPECT_EQ(second.Integer(u"Kind"), -4);
    EXPECT_FALSE(second.Boolean(u"Label"));
    EXPECT_THROW(first.Value(u"Missing"), EParadoxError);
}

TEST_F(ParadoxTable, TextsAreStoredInCodePage866) {
    MakeTable();
    QByteArray file = ReadFile(path);
    EXPECT_TRUE(file.contains(*EncodeCp866(QStringLiteral("Первая"))));
    EXPECT_FALSE(file.contains(QStringLiteral("Первая").toUtf8()));
    // Bytes 0x6A and 0x6B are read as a little-endian 16-bit number, which must equal the code
    // page 866.
    EXPECT_EQ(static_cast<uint8_t>(file[0x6A]) | static_cast<uint8_t>(file[0x6B]) << 8, 866);
}

TEST_F(ParadoxTable, ValuesThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
    MakeTable();
    const QByteArray before = ReadFile(path);
    struct Case {
        const char* what;
        TParadoxValue name;
        TParadoxValue kind;
    } cases[] = {
        {"eleven letters", QStringLiteral("Одиннадцать"), int64_t(1)},
        {"euro sign outside CP866", QStringLiteral("5€"), int64_t(1)},
        {"CJK outside CP866", QStringLiteral("漢"), int64_t(1)},
        {"embedded NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), int64_t(1)},
        {"short out of range", QStringLiteral("ok"), int64_t(40000)},
        {"text in a number field", QStringLiteral("ok"), QStringLiteral("7")},
    };
    // Each bad value is tried twice, through Edit on the existing table and through Create over
    // it; both must throw, and comparing with before after every case catches a partial write from
    // either path.
    for (const auto& c : cases) {
        EXPECT_THROW(TParadoxTable::Edit(path,
                                         [&](TParadoxTable::TRows& rows) {
                                             rows[1].Set(u"Name", c.name);
                                             rows[1].Set(u"Kind", c.kind);
                                         }),
                     EParadoxError)
            << c.what;
        EXPECT_THROW(TParadoxTable::Create(path, kFields, {{int64_t(9), c.name, c.kind, false}}), EParadoxError)
            << c.what;
        EXPECT_EQ(ReadFile(path), before) << c.what;
    }
}

TEST_F(ParadoxTable, TheFieldLengthCountsCp866BytesNotUtf8Bytes) {
    MakeTable();
    const QString tenCyrillic = QStringLiteral("Десятьбукв");  // 20 bytes in UTF-8, 10 in CP866
    // Ten Cyrillic letters fill the 10-byte Name field exactly, so the value must be accepted and
    // come back unchanged.
    TParadoxTable::Edit(path, [&](TParadoxTable::TRows& rows) { rows[1].Set(u"Name", tenCyrillic); });
    EXPECT_EQ(TParadoxTable::Open(path).Records()[1].Text(u"Name"), tenCyrillic);
}

TEST_F(ParadoxTable, EditWritesOnlyTheRowsItChanges) {
    MakeTable();
    const QByteArray before = ReadFile(path);
    int written = TParadoxTable::Edit(path, [](TParadoxTable::TRows& rows) { rows[1].Set(u"Label", true); });
    EXPECT_EQ(written, 1);
    QByteArray after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    // Counting unequal bytes over the whole file shows that only the Label byte of the changed row
    // moved, with the header and the other row left alone.
    for (qsizetype i = 0; i < after.size(); ++i)
        differing += after[i] != before[i];
    EXPECT_EQ(differing, 1);  // the one Logical byte
    // A callback that changes nothing writes no rows.
    EXPECT_EQ(TParadoxTable::Edit(path, [](TParadoxTable::TRows&) {}), 0);
}

TEST_F(ParadoxTable, TheKeyOfAKeyedTableStaysAsItIs) {
    MakeTable();
    QByteArray keyed = ReadFile(path);
    keyed[0x04] = 0;  // a keyed table ...
    keyed[0x23] = 1;  // ... whose first field is the key
    WriteFile(path, keyed);
    // Changing the key field throws and leaves the patched file as it was, while a change to a
    // non-key field of the same row is still written.
    EXPECT_THROW(TParadoxTable::Edit(path, [](TParadoxTable::TRows& rows) { rows[0].Set(u"Id", int64_t(7)); }),
                 EParadoxError);
    EXPECT_EQ(ReadFile(path), keyed);
    EXPECT_EQ(TParadoxTable::Edit(path, [](TParadoxTable::TRows& rows) { rows[0].Set(u"Label", false); }), 1);
}

TEST_F(ParadoxTable, AWriterWaitsForTheLockHeldByAnother) {
    MakeTable();
    // The lock file is the table's path with ".lock" appended; holding an exclusive flock on it
    // here makes the test act as another writer.
    int fd = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto edit = std::async(std::launch::async, [&] {
        return TParadoxTable::Edit(path, [](TParadoxTable::TRows& rows) { rows[0].Set(u"Kind", int64_t(5)); });
    });
    // After 200 ms the edit must still be waiting; closing the descriptor drops the flock, and
    // only then does Edit finish and report one written row.
    EXPECT_EQ(edit.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    ::close(fd);
    EXPECT_EQ(edit.get(), 1);
    EXPECT_EQ(TParadoxTable::Open(path).Records()[0].Integer(u"Kind"), 5);
}

TEST_F(ParadoxTable, DamagedFilesAreRefusedNotRead) {
    MakeTable();
    const QByteArray good = ReadFile(path);
    // The unpatched file must pass ParadoxFileProblem, so each case below fails only through its
    // own change.
    ASSERT_EQ(ParadoxFileProblem(good), QString());
    // Copies the good file and overwrites consecutive bytes from the given offset, one byte per
    // list element.
    auto patched = [&](qsizetype at, std::initializer_list<uint8_t> bytes) {
        QByteArray b = good;
        for (uint8_t byte : bytes)
            b[at++] = static_cast<char>(byte);
        return b;
    };
    // Each case label names what its patch is meant to break; "header only" keeps just the first
    // 0x800 bytes, the offset used here as the first block.
    const qsizetype firstBlock = 0x800;
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", good.left(0x800)},
        {"block chain in a circle", patched(firstBlock, {0x01, 0x00})},
        {"record count off", patched(0x06, {0x07})},
        {"record size off", patched(0x00, {0x20})},
        {"block size zero", patched(0x05, {0x00})},
        {"index file type", patched(0x04, {0x01})},
        {"encrypted", patched(0x5C, {0x01})},
        {"field name unterminated",
         [&] {
             // Replaces every zero byte between 0x100 and 0x800 with 'x', so no name in that span
             // has its terminator.
             QByteArray b = good;
             for (qsizetype i = 0x100; i < 0x800; ++i)
                 if (b[i] == 0)
                     b[i] = 'x';
             return b;
         }()},
        {"unknown field kind", patched(0x78, {0x42})},
    };
    // Each damaged image must be reported both by ParadoxFileProblem on the bytes and by Open
    // throwing on the written file; a path with no file must also throw.
    for (const auto& c : cases) {
        EXPECT_NE(ParadoxFileProblem(c.bytes), QString()) << c.what;
        WriteFile(path, c.bytes);
        EXPECT_THROW(TParadoxTable::Open(path), EParadoxError) << c.what;
    }
    EXPECT_THROW(TParadoxTable::Open(dir.filePath(QStringLiteral("Missing.db"))), EParadoxError);
}

}  // namespace
