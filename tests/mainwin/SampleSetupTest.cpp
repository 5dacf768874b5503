// The sample step of scripts/run.sh: desk-fixtures sets only the sample's
// keys in an existing settings file and keeps the rest byte for byte; Python's
// configparser reads the result.
#include "DebianPython.h"
#include "ExternalTool.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An unopenable file gives an empty array, so a missing or unreadable settings file shows up as a
// mismatch in the byte comparison below.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SampleSetup, SetsTheSamplesKeysAndKeepsTheOperatorsSettings) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Configurators.ini");
    const QString tables = dir.filePath("Data");
    // The seed has CRLF line ends, a leading comment, a key the tool doesn't know and a comma in
    // CDTimeout, so the expected bytes below can show that all of it survives.
    WriteFile(ini,
              "; written by the program\r\n[View]\r\nLeft=20\r\nTop=30\r\nHeight=700\r\nWidth=900\r\n"
              "Maximize=0\r\n[Others]\r\nGlobalPortTyp=0\r\nLogListBox=0\r\nNRefreshSave=0\r\n"
              "UnknownKey=keep me\r\n[COMPORT]\r\nCDTimeout=1,5\r\n");
    // Both runs expect the same bytes, so the second run must neither repeat AsunoMode nor add
    // another Path section.
    for (int run = 0; run < 2; ++run) {  // a second start changes nothing more
        SCOPED_TRACE(run);
        const TToolRun fixtures =
            RunTool(QStringLiteral(DESK_FIXTURES_PATH), {"--out", tables, "--port", "4711", "--settings", ini});
        ASSERT_EQ(fixtures.exitCode, 0) << fixtures.err.toStdString();
        // Only GlobalPortTyp changes, from 0 to 4. AsunoMode=1 goes to the end of Others, and a
        // blank line and a new Path section holding the absolute tables folder follow COMPORT.
        EXPECT_EQ(ReadAll(ini),
                  "; written by the program\r\n[View]\r\nLeft=20\r\nTop=30\r\nHeight=700\r\nWidth=900\r\n"
                  "Maximize=0\r\n[Others]\r\nGlobalPortTyp=4\r\nLogListBox=0\r\nNRefreshSave=0\r\n"
                  "UnknownKey=keep me\r\nAsunoMode=1\r\n[COMPORT]\r\nCDTimeout=1,5\r\n\r\n[Path]\r\nConfigDB=" +
                      QDir(tables).absolutePath().toUtf8() + "\r\n");
    }
    // With ';' as the only comment prefix, the first line is skipped and the CRLF file with the
    // tool's additions must parse as INI.
    const QByteArray read = RunDebianPython(
        "import configparser, sys\n"
        "c = configparser.ConfigParser(comment_prefixes=(';',))\n"
        "c.read(sys.argv[1], encoding='utf-8')\n"
        "print(c['Others']['GlobalPortTyp'], c['Others']['AsunoMode'], c['Others']['UnknownKey'],\n"
        "      c['View']['Left'], c['View']['Width'], c['Others']['LogListBox'], c['Path']['ConfigDB'])\n",
        {ini});
    // The values are printed space-separated in the order asked, and trimmed drops print's
    // newline.
    EXPECT_EQ(QString::fromUtf8(read).trimmed(), "4 1 keep me 20 900 0 " + QDir(tables).absolutePath());
    EXPECT_TRUE(QFile::exists(QDir(tables).filePath("Stanc.db")));

    // No settings file yet: one is made with the sample's keys.
    const QString fresh = dir.filePath("fresh/Configurators.ini");
    // Only the folder is made and no --port is passed, so the tool must create the settings file
    // itself.
    QDir().mkpath(dir.filePath("fresh"));
    ASSERT_EQ(RunTool(QStringLiteral(DESK_FIXTURES_PATH), {"--out", tables, "--settings", fresh}).exitCode, 0);
    // Only the key is checked; the rest of the fresh file isn't pinned.
    EXPECT_TRUE(ReadAll(fresh).contains("GlobalPortTyp=4"));
}

}  // namespace
