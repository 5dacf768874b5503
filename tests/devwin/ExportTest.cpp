/*
 * Checks the table export writers end to end: each test writes into a fresh temporary folder, then
 * reads the file back with outside tools (awk, xmllint, python3 with openpyxl, xlsx2csv) instead
 * of the writers' own code. SampleTable supplies the one table most tests write in every format.
 * The failure tests run the writer in a child process under a small file-size limit, then compare
 * the earlier file byte for byte and list the folder. The last tests cover extension handling, the
 * dialog start folder kept in an INI file, and locale-bound size, type and date texts.
 */
#include "ChildProcess.h"
#include "ExternalTool.h"
#include "NonRegularFiles.h"
#include "QtPrinters.h"
#include "export/DialogFolder.h"
#include "export/ExportTable.h"
#include "export/FileDialogTexts.h"

#include "IniFile.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Cells that break naive writers: markup, quotes, ampersands, Cyrillic,
// a code above 16 bits, an empty cell and a group row.
TExportTable SampleTable() {
    TExportTable table;
    table.title = QStringLiteral("Журнал <событий> & \"прочее\"");
    table.columns = {
        {QStringLiteral("Дата и время"), 20}, {QStringLiteral("Код"), 8}, {QStringLiteral("Описание"), 40}};
    table.rows.push_back(
        {{QDateTime(QDate(2026, 3, 1), QTime(12, 34, 56)), 5001, QStringLiteral("Включение <b>устройства</b>")}});
    // The trailing true marks a group row; its empty QVariant cells must come back as empty text
    // fields and as None in the spreadsheet.
    table.rows.push_back({{QStringLiteral("Группа & \"кавычки\""), QVariant(), QVariant()}, true});
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so every format must print it
    // unchanged rather than as a negative or truncated number.
    table.rows.push_back({{QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), qulonglong(4000000000u),
                           QStringLiteral("a<script>alert('x')</script>&amp;")}});
    return table;
}

class ExportFiles : public ::testing::Test {
protected:
    // dir_ and everything under it is deleted with the fixture, so each test starts with an empty
    // folder.
    QString PathOf(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(ExportFiles, TextUsesTheLayoutAndReadsBackByField) {
    const QString path = PathOf("events.txt");
    QString error;
    // Fields are separator, line start, line end, in the order the framing test below relies on;
    // here only a two-character separator, tab then '|'.
    TTextLayout layout{QStringLiteral("\t|"), {}, {}};
    ASSERT_TRUE(WriteTextTable(SampleTable(), layout, path, error)) << error.toStdString();

    // awk's -F is a regular expression, so '[|]' makes the pipe literal; each output line is NF
    // then the first three fields joined by '#', and NF being 3 everywhere shows no cell text
    // split a line.
    const auto run = RunTool("awk", {"-F", "\t[|]", "{ print NF \"#\" $1 \"#\" $2 \"#\" $3 }", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Header line plus the three rows: SampleTable leaves header unset and a caption line is still
    // written.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("3#Дата и время#Код#Описание"));
    // Text output uses dd.MM.yyyy HH:mm:ss and leaves markup in cells as it is; only the separator
    // matters.
    EXPECT_EQ(lines[1], QStringLiteral("3#01.03.2026 12:34:56#5001#Включение <b>устройства</b>"));
    // The two empty group cells give the two trailing '#'.
    EXPECT_EQ(lines[2], QStringLiteral("3#Группа & \"кавычки\"##"));
    EXPECT_EQ(lines[3], QStringLiteral("3#31.12.1999 23:59:59#4000000000#a<script>alert('x')</script>&amp;"));
}

TEST_F(ExportFiles, TextLineStartAndEndFrameEveryLine) {
    const QString path = PathOf("framed.txt");
    TExportTable table;
    table.columns = {{"a"}, {"b"}};
    table.rows.push_back({{1, 2}});
    QString error;
    // Each line gets the start and end strings, the separator goes only between cells, and lines
    // end with a bare '\n'.
    ASSERT_TRUE(WriteTextTable(table, {QStringLiteral(";"), QStringLiteral("["), QStringLiteral("]")}, path, error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[a;b]\n[1;2]\n"));
}

TEST_F(ExportFiles, HtmlEscapesEveryCellAndTheTitle) {
    const QString path = PathOf("events.htm");
    QString error;
    ASSERT_TRUE(WriteHtmlTable(SampleTable(), path, error)) << error.toStdString();

    // A well-formed table with no injected elements: exactly three columns
    // of header plus cells, and no <script> or stray <b> from cell text.
    auto xpath = [&](const QString& expr) {
        // --html parses the file as a browser would, so any unescaped '<script>' or '<b>' in cell
        // text would be counted as an element; string() returns decoded text, so escaped cells
        // must read back equal to their source.
        return RunTool("xmllint", {"--html", "--nowarning", "--xpath", expr, path});
    };
    EXPECT_EQ(xpath("count(//script)").out.trimmed(), "0");
    // Header row plus three data rows, the group row included.
    EXPECT_EQ(xpath("count(//tr)").out.trimmed(), "4");
    EXPECT_EQ(xpath("count(//th)").out.trimmed(), "3");
    EXPECT_EQ(xpath("string(//title)").out.trimmed(), QStringLiteral("Журнал <событий> & \"прочее\""));
    EXPECT_EQ(xpath("string(//tr[2]/td[3])").out.trimmed(), QStringLiteral("Включение <b>устройства</b>"));
    EXPECT_EQ(xpath("string(//tr[4]/td[3])").out.trimmed(), QStringLiteral("a<script>alert('x')</script>&amp;"));
    EXPECT_EQ(xpath("string(//tr[4]/td[2])").out.trimmed(), "4000000000");
    // The group caption is bold; the only <b> elements are group markup.
    EXPECT_EQ(xpath("count(//b)").out.trimmed(), "1");
    // tr[1] is the header, so tr[3] is the group row.
    EXPECT_EQ(xpath("string(//tr[3]/td[1]/b)").out.trimmed(), QStringLiteral("Группа & \"кавычки\""));
}

TEST_F(ExportFiles, SpreadsheetKeepsTypesAndReadsBackWithOpenpyxl) {
    const QString path = PathOf("events.xlsx");
    QString error;
    ASSERT_TRUE(WriteXlsxTable(SampleTable(), path, error)) << error.toStdString();
    // A '.part' sibling must not remain once the write has succeeded.
    EXPECT_FALSE(QFile::exists(path + ".part"));

    // Prints each cell as its Python type name, value and bold flag (1 or 0), joined by '|', so
    // cell types and formatting are checked as well as text.
    const char* script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows():
    print('|'.join('%s:%s:%s' % (type(c.value).__name__, c.value, int(bool(c.font.b))) for c in row))
)";
    const auto run = RunTool("/usr/bin/python3", {"-c", script, path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // Captions are bold strings.
    EXPECT_EQ(lines[0], QStringLiteral("str:Дата и время:1|str:Код:1|str:Описание:1"));
    // Dates and numbers must be real datetime and int cells, not preformatted strings.
    EXPECT_EQ(lines[1], QStringLiteral("datetime:2026-03-01 12:34:56:0|int:5001:0|str:Включение <b>устройства</b>:0"));
    // The group caption is bold, and its empty cells read back as None.
    EXPECT_EQ(lines[2], QStringLiteral("str:Группа & \"кавычки\":1|NoneType:None:0|NoneType:None:0"));
    EXPECT_EQ(lines[3], QStringLiteral(
                            "datetime:1999-12-31 23:59:59:0|int:4000000000:0|str:a<script>alert('x')</script>&amp;:0"));
}

TEST_F(ExportFiles, SpreadsheetWithoutHeaderAndWithFontForParameterSheets) {
    const QString path = PathOf("params.xlsx");
    TExportTable table;
    // With no caption row the group row is row 1 and the data row is row 2, which is why B2 is
    // read below.
    table.header = false;
    table.columns = {{{}, 5}, {{}, 55}, {{}, 100}};
    table.fontName = QStringLiteral("Tahoma");
    table.fontSize = 9;
    table.rows.push_back({{QVariant(), QStringLiteral("Дата и время"), QVariant()}, true});
    table.rows.push_back({{5, QStringLiteral("Сервера точного времени"), QStringLiteral("10.0.0.1;10.0.0.2")}});
    QString error;
    ASSERT_TRUE(WriteXlsxTable(table, path, error)) << error.toStdString();

    // The leading '|' expected below is the group row's empty first cell.
    const auto run = RunTool("xlsx2csv", {"-d", "|", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("|Дата и время|\n5|Сервера точного времени|10.0.0.1;10.0.0.2\n"));

    const char* script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws['B2'].font.name, ws['B2'].font.sz, round(ws.column_dimensions['B'].width))
)";
    const auto fonts = RunTool("/usr/bin/python3", {"-c", script, path});
    // Column B was given width 55; the expected 56 after rounding pins how the writer converts
    // widths.
    EXPECT_EQ(fonts.out.trimmed(), "Tahoma 9.0 56") << fonts.err.toStdString();
}

TEST_F(ExportFiles, FailedWriteLeavesNoFileAndSaysWhy) {
    // Three missing folder levels make the open fail before any byte is written.
    const QString missingFolder = PathOf("no/such/folder/out");
    for (uint8_t format : {efText, efHtml, efSpreadsheet}) {
        QString error;
        // WithExportExtension adds the format's extension, as the ExportFileNames test shows.
        const QString path = WithExportExtension(missingFolder, format);
        EXPECT_FALSE(WriteExportTable(SampleTable(), format, {}, path, error)) << int(format);
        EXPECT_FALSE(error.isEmpty()) << int(format);
        // No half-written file may appear under the final name.
        EXPECT_FALSE(QFile::exists(path));
    }
    QString error;
    // efXml is refused by WriteExportTable even for a path in an existing folder.
    EXPECT_FALSE(WriteExportTable(SampleTable(), efXml, {}, PathOf("x.xml"), error));
}

// A full disk (the child's file-size limit) in the middle of an export: the
// file under the name stays as it was, and the error names it and the
// system's reason.
TEST_F(ExportFiles, AFullDiskLeavesTheOldFileByteForByte) {
    TExportTable table = SampleTable();
    // Two hundred more rows push every format past the child's 4096-byte limit, so each write
    // fails partway.
    for (int i = 0; i < 200; ++i)
        table.rows.push_back({{QDateTime(QDate(2026, 3, 1), QTime(12, 0)), i, QStringLiteral("Строка %1").arg(i)}});
    // Text and HTML report the system's EFBIG text as is; the spreadsheet writer wraps it in its
    // zip error message.
    const struct {
        uint8_t format;
        QString reason;
    } cases[] = {
        {efText, qt_error_string(EFBIG)},
        {efHtml, qt_error_string(EFBIG)},
        {efSpreadsheet,
         QStringLiteral("Zip generic error ZIP_ERRNO while creating the xlsx file (%1)").arg(qt_error_string(EFBIG))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        // One base name per format; each file is removed at the end of its case so the folder
        // listing sees only the current one.
        const QString path = WithExportExtension(PathOf(QStringLiteral("params")), c.format);
        const QByteArray before = "the export of yesterday, which must survive";
        WriteFile(path, before);
        // The lambda runs in a child process and its returned strings come back as run.Lines.
        const TChildRun run = RunInChild(
            [&] {
                QString error;
                const bool written = WriteExportTable(table, c.format, {}, path, error);
                return QStringList{written ? "written" : "not written", error};
            },
            {4096});
        // run.Failure explains why the child did not end as expected.
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        ASSERT_EQ(run.Lines.size(), 2);
        EXPECT_EQ(run.Lines[0], "not written");
        // The error quotes the full path in «» and ends with the reason and a full stop.
        EXPECT_EQ(run.Lines[1], QStringLiteral("Не удаётся записать файл «%1»: %2.").arg(path, c.reason));
        EXPECT_TRUE(ReadFile(path) == before) << "the old export changed";
        // Only the original file may be left in the folder: no temporary file stays beside it.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()})
            << "nothing half written left beside it";
        QFile::remove(path);
    }
}

mode_t ModeOf(const QString& path) {
    struct stat info {};
    // Masks with 07777 so setuid, setgid and sticky bits count too; a failed stat gives 0, which
    // fails either expected mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A table with passwords is 0600 in every format, also over a file that was
// readable by all; other tables keep the usual rights.
TEST_F(ExportFiles, ATableWithPasswordsIsReadableByItsOwnerOnly) {
    // With umask 022 an ordinary export comes out 0644; the earlier umask is put back after the
    // loops.
    const mode_t saved = ::umask(022);
    for (uint8_t format : {efText, efHtml, efSpreadsheet}) {
        for (const bool ownerOnly : {true, false}) {
            for (const bool overExisting : {false, true}) {
                SCOPED_TRACE(testing::Message() << "format " << int(format) << " owner only " << ownerOnly
                                                << " over an existing file " << overExisting);
                const QString path = WithExportExtension(PathOf(QStringLiteral("params")), format);
                // Start without a file, then optionally create one with mode 0644 to check that
                // ownerOnly also narrows a file that already exists.
                QFile::remove(path);
                if (overExisting) {
                    QFile old(path);
                    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                    ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
                }
                TExportTable table = SampleTable();
                table.ownerOnly = ownerOnly;
                QString error;
                ASSERT_TRUE(WriteExportTable(table, format, {}, path, error)) << error.toStdString();
                // ownerOnly must give 0600 even over the 0644 file; otherwise the umask gives
                // 0644.
                EXPECT_EQ(ModeOf(path), ownerOnly ? 0600u : 0644u);
                EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
            }
        }
    }
    ::umask(saved);
}

TEST(ExportFileNames, ExtensionIsReplacedOrAppended) {
    // Only the extension after the last dot of the file name is replaced; dots in folder names are
    // ignored and names without an extension get one appended.
    struct Case {
        const char* typed;
        uint8_t format;
        const char* written;
    } cases[] = {
        {"/tmp/report.dat", efHtml, "/tmp/report.htm"},
        {"/tmp/report", efText, "/tmp/report.txt"},
        {"/tmp/report.v1.txt", efSpreadsheet, "/tmp/report.v1.xlsx"},
        {"/tmp/my.folder/report", efHtml, "/tmp/my.folder/report.htm"},
        {"Все регистраторы", efSpreadsheet, "Все регистраторы.xlsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithExportExtension(QString::fromUtf8(c.typed), c.format), QString::fromUtf8(c.written)) << c.typed;
}

// The folder the export and import dialogs start in outlives the program:
// what one run chose, the next reads back from the settings file.
TEST(DialogFolder, TheFolderChosenLastIsReadBackByTheNextRun) {
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Configurators.ini"));
    // CRLF lines and a leading comment, so the test can check that saving keeps content it does
    // not own.
    WriteFile(settings, "; the site's own\r\n[View]\r\nLeft=5\r\n");
    const QString chosen = dir.filePath(QStringLiteral("Отчёты за год"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Expected start folder when nothing is remembered: the documents folder if it exists,
    // otherwise home.
    const QString fallback = QFileInfo(documents).isDir() ? documents : QDir::homePath();

    TDialogFolderLogic firstRun(settings);
    EXPECT_EQ(firstRun.StartPath(QStringLiteral("a.txt")), QDir(fallback).filePath(QStringLiteral("a.txt")));
    // Remember takes a file path and keeps its folder.
    firstRun.Remember(chosen + QStringLiteral("/params.xlsx"));
    EXPECT_EQ(firstRun.StartPath(QStringLiteral("a.txt")), chosen + QStringLiteral("/a.txt"));

    // A fresh object on the same file sees the folder, so it was written to the file, not just
    // kept in memory.
    TDialogFolderLogic nextRun(settings);
    EXPECT_EQ(nextRun.StartPath(QStringLiteral("b.xls")), chosen + QStringLiteral("/b.xls"));
    TIniFile ini;
    ASSERT_TRUE(ini.Load(settings));
    EXPECT_EQ(ini.ReadValue(u"FileDialogs", u"Folder"), chosen);
    EXPECT_EQ(ini.ReadInteger(u"View", u"Left", 0), 5) << "the other keys stay";
    EXPECT_TRUE(ini.ToBytes().startsWith("; the site's own\r\n"));

    // a kept folder removed since is passed over; a run without a settings file keeps it to itself
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    // A remembered folder that no longer exists gives the fallback again.
    EXPECT_EQ(TDialogFolderLogic(settings).StartPath(QStringLiteral("c")),
              QDir(fallback).filePath(QStringLiteral("c")));
    // Without a settings file Remember still works, but only for this object.
    TDialogFolderLogic unsaved;
    unsaved.Remember(dir.filePath(QStringLiteral("elsewhere.txt")));
    EXPECT_EQ(unsaved.StartPath(QStringLiteral("d")), dir.filePath(QStringLiteral("d")));
}

// The folder is remembered for the run only when the settings file cannot
// take it: a full disk leaves the file as it was, and a file that is no
// regular one is neither waited on nor written over.
TEST(DialogFolder, ASettingsFileThatCannotTakeTheFolderIsLeftAsItWas) {
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Configurators.ini"));
    const QString chosen = dir.filePath(QStringLiteral("out.txt"));
    // Runs Remember and then StartPath in a child; room is the first RunInChild option, the size
    // limit used for the full-disk case.
    const auto rememberInChild = [&](std::optional<rlim_t> room) {
        return RunInChild(
            [&] {
                TDialogFolderLogic folder(settings);
                folder.Remember(chosen);
                return QStringList{folder.StartPath(QStringLiteral("a"))};
            },
            {room, 20000});
    };
    // The file is already over 512 bytes, far beyond the 64 allowed, so any rewrite of it must
    // fail.
    const QByteArray before = "; the site's own\n[View]\nLeft=5\n" + QByteArray(512, ';') + "\n";
    WriteFile(settings, before);
    TChildRun run = rememberInChild(64);
    ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
    // StartPath still returns the chosen folder, because Remember keeps it for the run even when
    // saving fails.
    EXPECT_EQ(run.Lines, QStringList{dir.filePath(QStringLiteral("a"))}) << "remembered for the run";
    EXPECT_TRUE(ReadFile(settings) == before) << "a full disk changed the file";

    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a file or a folder under this name.
        ASSERT_TRUE(QFile::remove(settings) || QDir(settings).removeRecursively());
        ASSERT_TRUE(MakeNonRegularFile(settings, c.kind));
        run = rememberInChild(std::nullopt);
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        EXPECT_EQ(run.Lines, QStringList{dir.filePath(QStringLiteral("a"))});
        EXPECT_TRUE(IsStillNonRegularFile(settings, c.kind));
    }
}

TEST(FileDialogTexts, SizesTypesAndDatesInTheProgramsLocale) {
    const QLocale saved;
    // The default locale is Russian for the formatting calls and is restored at the end.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Below 1024 the count is in bytes with Russian plural forms (2, 23 and 104 take "байта"; 1,
    // 5, 21 and 111 take "байт") and a non-breaking group space; from 1024 it is two decimals in
    // base 1024, so 3000 / 1024 gives "2,93 КБ".
    const std::pair<qint64, const char*> sizes[] = {
        {0, "0 байт"},           {1, "1 байт"},     {2, "2 байта"},
        {5, "5 байт"},           {12, "12 байт"},   {21, "21 байт"},
        {104, "104 байта"},      {111, "111 байт"}, {1023, "1\u00a0023 байта"},
        {1024, "1,00 КБ"},       {3000, "2,93 КБ"}, {1572864, "1,50 МБ"},
        {4294967296, "4,00 ГБ"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(FileSizeText(bytes), QString::fromUtf8(text)) << bytes;
    const std::pair<const char*, const char*> types[] = {
        {"Folder", "Папка"},
        {"Drive", "Диск"},
        {"File", "Файл"},
        {"Shortcut", "Ярлык"},
        {"Простой текстовый документ", "Простой текстовый документ"},
    };
    for (const auto& [qt, shown] : types)
        EXPECT_EQ(FileTypeText(QString::fromUtf8(qt)), QString::fromUtf8(shown)) << qt;
    // Dates are shown without seconds.
    EXPECT_EQ(FileDateText(QDateTime(QDate(2026, 12, 17), QTime(16, 6, 59))), QStringLiteral("17.12.2026 16:06"));
    QLocale::setDefault(saved);
}

}  // namespace
