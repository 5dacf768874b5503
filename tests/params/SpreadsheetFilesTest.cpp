/*
 * Checks the parameter window's spreadsheet and HTML export and import against a fake controller
 * seeded with known values. Each fixture builds the inspector and reads the store into it. Tests
 * then export files and read them back with the program's own importer or with outside tools
 * (python3 with openpyxl, xmllint), or import legacy fixtures, damaged bytes and non-regular
 * files. They check which rows end up marked and which boxes the scripted UI records. The last
 * test feeds a hand-zipped xlsx straight to ReadSpreadsheetFile.
 */
#include "ChildProcess.h"
#include "ExternalTool.h"
#include "FakeController.h"
#include "NonRegularFiles.h"
#include "QtPrinters.h"
#include "TestFiles.h"

#include "import/Spreadsheet.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The sources hold Cyrillic text as UTF-8, so literals go through fromUtf8; fromLatin1 would
// garble them.
QString U(const char* text) { return QString::fromUtf8(text); }

// Fixture names are plain ASCII, so Latin-1 is enough for them; PARAMS_FIXTURES supplies the
// directory.
QString Fixture(const char* name) { return QStringLiteral(PARAMS_FIXTURES "/") + QString::fromLatin1(name); }

class SpreadsheetFilesTest : public ::testing::Test {
protected:
    TFakeController controller;
    TScriptedUi ui;
    // Every exported file lives here and is removed with the fixture, so tests never see each
    // other's files.
    QTemporaryDir dir;
    // Held by pointer because it can only be constructed in SetUp, after the store below is
    // filled.
    std::unique_ptr<TParamsWindowLogic> logic;

    void SetUp() override {
        // Keyed by parameter id. Id 3 carries markup characters and quotes for the HTML test. Id 1
        // carries a password field. Id 98's 4321 must stay out of an export without secrets, and
        // id 37 must stay out as a read-only row.
        controller.Store = {
            {17, TParamValue::DWord(200)},
            {14, TParamValue::Int64(5000)},
            {15, TParamValue::DWord(3)},
            {98, TParamValue::DWord(4321)},
            {9, TParamValue::Boolean(true)},
            {8, TParamValue::Int64(10800000)},
            {3, TParamValue::String(U("сервер <&> \"один\""))},
            {1, TParamValue::String(U("bearer_type=gprs;access_point=apn;username=u;password=pw;dns=1.1.1.1"))},
            {70, TParamValue::String(U("baudrate=9600;bitsperchar=8;stopbits=1;parity=none;autocts=off;autorts=off"))},
            {0, TParamValue::DateTime(45000.5)},
            {37, TParamValue::String(U("356000000000000"))},
        };
        // The rows start from the store's values, so a later import is judged against exactly
        // these.
        logic = std::make_unique<TParamsWindowLogic>(controller, TSelectedState{}, false, 3090400, ui, ui);
        logic->BuildInspector();
        logic->ReadFromDevice();
    }

    // Names passed here are ASCII, hence fromLatin1.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // MayAutoPoll is refused while some row is marked, so its negation serves as "an import marked
    // something".
    bool AnyMarked() const { return !logic->MayAutoPoll(); }

    // What the export should hold, as "id|name|value" lines and bare captions.
    QStringList ExpectedLines(bool secrets) const {
        QStringList lines;
        // Uses the same table and the same 8 that ExportFile gets in the tests, so the expectation
        // follows whatever the export writes.
        for (const TExportRow& row : logic->ExportTable(secrets, 8).rows)
            lines << (row.group ? row.cells[1].toString()
                                : QStringLiteral("%1|%2|%3")
                                      .arg(row.cells[0].toInt())
                                      .arg(row.cells[1].toString(), row.cells[2].toString()));
        return lines;
    }
};

TEST_F(SpreadsheetFilesTest, XlsxRoundTripChangesNothing) {
    // Both with and without secrets, the file must import back with no row marked.
    for (const bool secrets : {false, true}) {
        QString error;
        // The name ends in .xls, yet the next check looks for config.xlsx: the exporter replaces
        // the extension.
        ASSERT_TRUE(logic->ExportFile(efSpreadsheet, Path("config.xls"), secrets, 8, error)) << error.toStdString();
        ASSERT_TRUE(QFile::exists(Path("config.xlsx")));
        logic->ImportFile(Path("config.xlsx"));
        EXPECT_TRUE(ui.Errors().isEmpty()) << ui.Errors().join(u'\n').toStdString();
        // Every value in the file equals the row's value, so nothing may become Modified.
        EXPECT_FALSE(AnyMarked()) << "secrets " << secrets;
        // Without secrets the password is absent from the file, and the row must keep the full
        // string rather than take a masked one.
        EXPECT_EQ(logic->FindParamRow(1)->GetValue().Text(),
                  U("bearer_type=gprs;access_point=apn;username=u;password=pw;dns=1.1.1.1"));
        // Compared as Int32 after import, though the store gave 98 as a DWord.
        EXPECT_EQ(logic->FindParamRow(98)->GetValue(), TParamValue::Int32(4321));
    }
}

TEST_F(SpreadsheetFilesTest, XlsxAsAnotherProgramReadsIt) {
    QString error;
    // A bare name gets .xlsx appended, as the path given to python below shows.
    ASSERT_TRUE(logic->ExportFile(efSpreadsheet, Path("config"), false, 8, error));
    // A row with an empty first cell is a caption, printed from column two. Other rows print as
    // id|name|value, with an empty value cell printed as nothing.
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "for r in ws.iter_rows(values_only=True):\n"
        "    if r[0] is None:\n"
        "        print(r[1])\n"
        "    else:\n"
        "        print('%d|%s|%s' % (r[0], r[1], r[2] or ''))\n");
    // Needs python3 with openpyxl installed; a nonzero exit fails with python's stderr.
    const TToolRun run =
        RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, Path("config.xlsx")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Empty lines are skipped so the trailing newline adds no element.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, ExpectedLines(false));
    // Neither the password inside id 1's string nor id 98's value may leak when secrets are off.
    EXPECT_FALSE(run.out.contains(U("pw;")) || run.out.contains(U("4321")));
    EXPECT_TRUE(run.out.contains(U("17|Максимальный размер пакета, байт|200")));
    EXPECT_FALSE(run.out.contains(U("356000000000000"))) << "read-only rows stay out";
}

// The HTML file must have one table row per caption or parameter, category rows in bold, and
// values as escaped text.
TEST_F(SpreadsheetFilesTest, HtmlAsAnotherProgramReadsIt) {
    QString error;
    ASSERT_TRUE(logic->ExportFile(efHtml, Path("config"), false, 8, error));
    const TToolRun rows = RunTool(QStringLiteral("xmllint"),
                                  {QStringLiteral("--html"), QStringLiteral("--nowarning"), QStringLiteral("--xpath"),
                                   QStringLiteral("count(//tr)"), Path("config.htm")});
    ASSERT_EQ(rows.exitCode, 0) << rows.err.toStdString();
    // No header row: the count must equal the export table's lines exactly.
    EXPECT_EQ(rows.out.trimmed().toInt(), ExpectedLines(false).size());
    // Only category rows may hold a bold cell, so the count of rows with td/b must equal the
    // number of categories.
    const TToolRun bold = RunTool(QStringLiteral("xmllint"),
                                  {QStringLiteral("--html"), QStringLiteral("--nowarning"), QStringLiteral("--xpath"),
                                   QStringLiteral("count(//tr[td/b])"), Path("config.htm")});
    int categories = 0;
    for (const auto& row : logic->Rows())
        categories += row->IsCategory() ? 1 : 0;
    EXPECT_EQ(bold.out.trimmed().toInt(), categories);
    // the markup in a value arrives as text
    const TToolRun value = RunTool(QStringLiteral("xmllint"),
                                   {QStringLiteral("--html"), QStringLiteral("--nowarning"), QStringLiteral("--xpath"),
                                    QStringLiteral("string(//tr[td[1]='3']/td[3])"), Path("config.htm")});
    EXPECT_EQ(value.out.trimmed(), U("сервер <&> \"один\""));
}

TEST_F(SpreadsheetFilesTest, LegacyXlsImportsTheExpectedChanges) {
    logic->ImportFile(Fixture("legacy-config.xls"));
    EXPECT_TRUE(ui.Errors().isEmpty()) << ui.Errors().join(u'\n').toStdString();
    // The fixture changes 17 from 200 to 120, and 14 to a text with a unit; both rows become
    // Modified.
    EXPECT_EQ(logic->FindParamRow(17)->Text, U("120"));
    EXPECT_EQ(logic->FindParamRow(14)->Text, U("7 с"));
    EXPECT_EQ(logic->FindParamRow(17)->Mark, TRowMark::Modified);
    EXPECT_EQ(logic->FindParamRow(14)->Mark, TRowMark::Modified);
    // The file holds a masked password for 98, which must not count as a change.
    EXPECT_EQ(logic->FindParamRow(98)->Mark, TRowMark::Unchanged) << "a masked password";
    // Import goes on past the fixture's row without a name; 15 still reads 3.
    EXPECT_EQ(logic->FindParamRow(15)->Text, U("3")) << "after the row without a name";
    EXPECT_EQ(logic->FindParamRow(37)->Text, U("356000000000000"));
    // One info box reports the two file rows that found no place in the window.
    ASSERT_EQ(ui.Infos().size(), 1);
    EXPECT_TRUE(ui.Infos()[0].startsWith(U("Строк файла, не загруженных в окно: 2 ")));
}

TEST_F(SpreadsheetFilesTest, LegacyXlsWithANonNumericIdIsReported) {
    logic->ImportFile(Fixture("legacy-bad-id.xls"));
    ASSERT_EQ(ui.Errors().size(), 1);
    // The error names the file, then, after a carriage return, the row and the offending id.
    EXPECT_EQ(ui.Errors()[0], U("Не удаётся открыть файл «legacy-bad-id.xls».\r"
                                "Строка 2: номер параметра «семнадцать» не является числом."));
    // Rows read before the bad line stay applied: 17 is still Modified.
    EXPECT_EQ(logic->FindParamRow(17)->Mark, TRowMark::Modified);
    EXPECT_EQ(logic->FindParamRow(15)->Text, U("3"));
}

TEST_F(SpreadsheetFilesTest, UnreadableFilesAreRefused) {
    // Each entry is named for the damage it carries: tab-separated text, a zip header cut short, a
    // legacy header cut short, and no bytes at all.
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"text.xls", QByteArray("17\tname\t5\n")},
        {"truncated.xlsx", QByteArray("PK\x03\x04garbage", 12)},
        {"truncated.xls", QByteArray::fromHex("D0CF11E0A1B11AE100000000")},
        {"empty.xls", QByteArray()},
    };
    for (const auto& [name, bytes] : files) {
        WriteFile(Path(name), bytes);
        // Clearing before each import makes the count below one box per file.
        ui.Clear();
        logic->ImportFile(Path(name));
        ASSERT_EQ(ui.Errors().size(), 1) << name;
        EXPECT_TRUE(ui.Errors()[0].startsWith(U("Не удаётся открыть файл «%1».").arg(QString::fromLatin1(name))))
            << name;
    }
    ui.Clear();
    // A file that does not exist yields one error box and marks nothing.
    logic->ImportFile(Path("missing.xlsx"));
    EXPECT_EQ(ui.Errors().size(), 1);
    EXPECT_FALSE(AnyMarked());
}

// An import file that is something else than a file: one box naming it
// and why, nothing marked; promptly (each import runs in a child with a
// time limit, since a FIFO once held it for ever).
TEST_F(SpreadsheetFilesTest, AnImportFileThatIsNoRegularFileIsRefusedByName) {
    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        // Each non-regular kind is made under an .xlsx name, so it reaches the spreadsheet reader.
        const QString path = Path(c.tag) + U(".xlsx");
        ASSERT_TRUE(MakeNonRegularFile(path, c.kind));
        // Run in a child with a limit of 20000, so a read that never returns ends the child
        // instead of the test run. The lambda returns the UI lines plus one line telling whether
        // anything got marked.
        const TChildRun run = RunInChild(
            [&] {
                logic->ImportFile(path);
                return ui.Lines() << (AnyMarked() ? U("marked") : U("nothing marked"));
            },
            {std::nullopt, 20000});
        // Ended is false when the child did not finish, for example when the limit ran out.
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        // Exactly two lines: the one error box and the marker.
        ASSERT_EQ(run.Lines.size(), 2) << run.Lines.join(u'\n').toStdString();
        EXPECT_TRUE(run.Lines[0].startsWith(U("error: Не удаётся открыть файл «%1.xlsx».\rФайл не прочитан: это не "
                                              "обычный файл")
                                                .arg(QString::fromLatin1(c.tag))))
            << run.Lines[0].toStdString();
        EXPECT_EQ(run.Lines[1], U("nothing marked"));
    }
}

TEST(XlsxReader, ReadsSharedInlineAndNumberCells) {
    // A sheet with the cell kinds other writers use, out of order and with
    // a gap, zipped by Python's own zip writer.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
    // The workbook names its sheet through relationship rId7, with the sheet at
    // worksheets/data.xml. The shared strings hold a phonetic rPh run to ignore and a rich string
    // split into runs. Row 2 is absent, and row 3's cells come out of column order with one
    // str-typed cell holding an entity.
    const QString script = QStringLiteral(R"PY(
import sys, zipfile
sheet = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
 '<row r="1"><c r="A1"><v>17</v></c><c r="B1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><r><t>1 ч </t></r><r><t>30 мин</t></r></is></c></row>'
 '<row r="3"><c r="C3" t="str"><v>x&amp;y</v></c><c r="A3"><v>2.5</v></c><c r="B3" t="s"><v>1</v></c></row>'
 '</sheetData></worksheet>')
shared = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
 '<si><t>Имя</t><rPh><t>hint</t></rPh></si><si><r><t>a</t></r><r><t>b</t></r></si></sst>')
book = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
 '<sheets><sheet name="S" sheetId="1" r:id="rId7"/></sheets></workbook>')
rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
 '<Relationship Id="rId7" Type="worksheet" Target="worksheets/data.xml"/></Relationships>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', book)
    z.writestr('xl/_rels/workbook.xml.rels', rels)
    z.writestr('xl/worksheets/data.xml', sheet)
    z.writestr('xl/sharedStrings.xml', shared)
)PY");
    const TToolRun run = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QString error;
    // Read straight through ReadSpreadsheetFile, without the window, so only the cell decoding is
    // checked.
    const auto sheet = ReadSpreadsheetFile(path, error);
    ASSERT_TRUE(sheet) << error.toStdString();
    // Rows and columns count from zero: (0, 0) is A1.
    EXPECT_EQ(sheet->Cell(0, 0), U("17"));
    EXPECT_EQ(sheet->Cell(0, 1), U("Имя"));
    // The two inline runs "1 ч " and "30 мин" are joined.
    EXPECT_EQ(sheet->Cell(0, 2), U("1 ч 30 мин"));
    // Row 2 is absent from the sheet and reads as a null QString.
    EXPECT_EQ(sheet->Cell(1, 1), QString());
    EXPECT_EQ(sheet->Cell(2, 0), U("2.5"));
    // Shared string 1 is built from runs "a" and "b", giving "ab".
    EXPECT_EQ(sheet->Cell(2, 1), U("ab"));
    // The str cell's x&amp;y arrives unescaped.
    EXPECT_EQ(sheet->Cell(2, 2), U("x&y"));
}

}  // namespace
