// Reading a file whole: what is read, what counts as missing, and what is
// refused with which words, promptly (a child's time limit stands guard
// over the reads that once waited or grew for ever); and the INI file that
// reads through it refuses the same.
#include "IniFile.h"
#include "WholeFile.h"

#include "ChildProcess.h"
#include "NonRegularFiles.h"
#include "QtPrinters.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WholeFile : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir_;
};

TEST_F(WholeFile, RegularFilesAreReadAndAnythingElseIsRefusedWithItsReason) {
    WriteFile(PathOf("plain.ini"), "[A]\nb=1\n");
    WriteFile(PathOf("empty.ini"), {});
    // Sparse: as long as it says, without the disk to hold it.
    QFile large(PathOf("large.ini"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(1024 + 1));
    large.close();
    ASSERT_TRUE(QFile::link(PathOf("nowhere"), PathOf("dangling.ini")));
    ASSERT_TRUE(QFile::link(PathOf("plain.ini"), PathOf("link.ini")));
    for (const TNonRegularFileCase& c : kNonRegularFiles)
        ASSERT_TRUE(MakeNonRegularFile(PathOf(c.tag), c.kind));

    using O = TFileRead::TOutcome;
    struct TCase {
        const char* name;
        O outcome;
        QByteArray bytes;
        const char* problem;
    };
    const TCase cases[] = {
        {"plain.ini", O::Read, "[A]\nb=1\n", ""},
        {"empty.ini", O::Read, "", ""},
        {"link.ini", O::Read, "[A]\nb=1\n", ""},
        {"missing.ini", O::Missing, {}, "файла нет"},
        {"dangling.ini", O::Missing, {}, "файла нет"},
        {"large.ini", O::Refused, {}, "файл больше 1 КБ"},
        {"fifo", O::Refused, {}, "это не обычный файл, а именованный канал"},
        {"zero", O::Refused, {}, "это не обычный файл, а устройство"},
        {"folder", O::Refused, {}, "это не обычный файл, а папка"},
    };
    const TChildRun run = RunInChild(
        [&] {
            QStringList lines;
            for (const TCase& c : cases) {
                const TFileRead read = ReadWholeFile(PathOf(c.name), 1024);
                lines << QString::number(int(read.Outcome)) + "|" + QString::fromUtf8(read.Bytes) + "|" + read.Problem;
            }
            return lines;
        },
        {std::nullopt, 20000});
    ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
    ASSERT_EQ(run.Lines.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        EXPECT_EQ(run.Lines[qsizetype(i)], QString::number(int(c.outcome)) + "|" + QString::fromUtf8(c.bytes) + "|" +
                                               QString::fromUtf8(c.problem))
            << c.name;
    }
}

TEST_F(WholeFile, AnIniFileRefusesWhatIsNoRegularFile) {
    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(c.tag);
        ASSERT_TRUE(MakeNonRegularFile(path, c.kind));
        const TChildRun run = RunInChild(
            [&] {
                TIniFile ini;
                QString problem;
                const bool loaded = ini.Load(path, &problem);
                return QStringList{loaded ? "loaded" : "refused", problem, QString::fromUtf8(ini.ToBytes())};
            },
            {std::nullopt, 20000});
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        ASSERT_EQ(run.Lines.size(), 3);
        EXPECT_EQ(run.Lines[0], "refused");
        EXPECT_TRUE(run.Lines[1].startsWith("это не обычный файл")) << run.Lines[1].toStdString();
        EXPECT_EQ(run.Lines[2], QString()) << "nothing of it kept";
    }
}

}  // namespace
