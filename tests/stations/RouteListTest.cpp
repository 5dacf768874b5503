// The route list dialog offscreen over sample tables of two stations: key
// sequences and what they leave in Path.db, read back by an independent
// reader over pxlib alone (pxdump) and checked against Python's cp866.
#include "stations/PathListDialog.h"

#include "ModalDialogs.h"
#include "RecordingLinkUi.h"
#include "ScriptedMessageBoxes.h"
#include "StationFixtures.h"
#include "TableOracles.h"
#include "TestFiles.h"
#include "TraceCapture.h"
#include "WidgetApplication.h"
#include "core/LinkEnvironment.h"
#include "mainwin/WindowOpeners.h"
#include "stations/StationChoice.h"

#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Builds a QString from a UTF-8 literal, so the Cyrillic texts in this file reach the model and
// the tables as characters rather than raw bytes.
QString U(const char* text) { return QString::fromUtf8(text); }

// Two stations with Cyrillic names; station 7 has two routes, the second
// chosen; station 8 one chosen route.
TStationFixture TwoStations(bool keyed) {
    // Route tuples follow the dump's column order (Id, StancId, Num, Name, Path, Telefon, DGI,
    // InitStr, Label), which is why KeySequences can expect route 2 as {2, 7, 10, 1} and route 3
    // as {3, 8, 1, 1} before any key is pressed.
    TStationFixture f;
    f.Types = {{10, U("ТС65"), U("desktc65"), QString()}};
    f.Stations = {{7, 1, 107, U("Насосная Южная"), 10, 0, 0, true}, {8, 2, 108, U("Котельная"), 10, 0, 0, false}};
    f.Routes = {{1, 7, 9, U("Прямой"), U("12"), QString(), QString(), QString(), false},
                {2, 7, 10, U("Через модем"), U("13"), U("84951234567"), U("2"), U("ATX3"), true},
                {3, 8, 1, U("Основной"), U("21"), QString(), QString(), QString(), true}};
    // The flag comes from the test parameter, so every RouteList test runs once with false and
    // once with true over otherwise equal tables.
    f.KeyedRoutes = keyed;
    return f;
}

// Rows as pxdump prints them: Id, StancId, Num, Name (CP866 hex), Path, Telefon, DGI, InitStr, Label.
QStringList DumpRows(const QString& table) { return DumpTable(table).Rows; }

// Covers only the keys the sequences below use; Press turns each into a single QTest click, and
// CtrlDelete is the only one sent with a modifier.
enum class TKey { Enter, Esc, F9, Insert, CtrlDelete, Down };

void Press(QWidget* target, TKey key) {
    switch (key) {
    case TKey::Enter: QTest::keyClick(target, Qt::Key_Return); break;
    case TKey::Esc: QTest::keyClick(target, Qt::Key_Escape); break;
    case TKey::F9: QTest::keyClick(target, Qt::Key_F9); break;
    case TKey::Insert: QTest::keyClick(target, Qt::Key_Insert); break;
    case TKey::CtrlDelete: QTest::keyClick(target, Qt::Key_Delete, Qt::ControlModifier); break;
    case TKey::Down: QTest::keyClick(target, Qt::Key_Down); break;
    }
}

// GetParam() is the keyed flag that SetUp and the loops hand to TwoStations.
class RouteList : public ::testing::TestWithParam<bool> {
protected:
    // App() comes first so that a QApplication exists before any dialog is built; the fixture is
    // written into the temporary folder and table keeps the full path of Path.db for the dumps.
    void SetUp() override {
        App();
        WriteStationFixture(dir.path(), TwoStations(GetParam()));
        table = dir.filePath(QStringLiteral("Path.db"));
    }
    // The dialog is shown, activated and its grid focused, then pending events are run, so the key
    // clicks that follow land on DBGrid1 of a dialog that is already on screen.
    std::unique_ptr<TPathListDlg> Open(int32_t station) {
        auto dialog = std::make_unique<TPathListDlg>(dir.path(), station, boxes);
        dialog->show();
        dialog->activateWindow();
        dialog->DBGrid1->setFocus();
        QApplication::processEvents();
        return dialog;
    }

    QTemporaryDir dir;
    QString table;
    // Shared with each dialog: it returns the answers queued with Answer and records every box
    // shown, which the tests count after each step.
    TScriptedMessageBoxes boxes;
};

// Station 7 has routes 1 and 2, so two rows are expected; the Num column shows a text for each
// number (9 as "ВК", 10 as "Модем") while EditRole still gives the number, and Label shows
// "Выбран" only on the chosen route.
TEST_P(RouteList, ShowsTheStationsRoutesWithTheirTexts) {
    auto dialog = Open(7);
    EXPECT_EQ(dialog->windowTitle(), U("Выбор маршрута"));
    const TPathListModel& model = dialog->Model();
    ASSERT_EQ(model.rowCount(), 2) << "only station 7's routes";
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, QStringList({U("Тип"), U("Название"), U("Путь"), U("Телефон"), U("Путь мод."), U("Инит строка"),
                                    U("Метка")}));
    const auto text = [&](int row, TPathColumn column) {
        return model.data(model.index(row, int(column)), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(text(0, TPathColumn::Num), U("ВК")) << "9";
    EXPECT_EQ(text(1, TPathColumn::Num), U("Модем")) << "10";
    EXPECT_EQ(model.data(model.index(1, int(TPathColumn::Num)), Qt::EditRole).toInt(), 10);
    EXPECT_EQ(text(0, TPathColumn::Label), QString());
    EXPECT_EQ(text(1, TPathColumn::Label), U("Выбран"));
    EXPECT_EQ(text(1, TPathColumn::Name), U("Через модем"));
    EXPECT_EQ(text(1, TPathColumn::Telefon), U("84951234567"));
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable) << "nothing is edited outside edit mode";
}

// Each case starts from fresh tables and a new dialog on station 7 with row 0 current, then
// compares Id, StancId, Num and Label of every row of Path.db; station 8's route 3 keeps its mark
// throughout, as a choice only moves the mark among station 7's routes.
TEST_P(RouteList, KeySequences) {
    struct TCase {
        const char* what;
        std::vector<TKey> keys;
        int answerYes;  // -1: no question expected; 0 No; 1 Yes
        // rows of Path.db afterwards: Id, StancId, Num and Label of each
        std::vector<std::array<int, 4>> rows;
        // Whether the dialog is expected to be hidden once the keys are sent, as after Enter or
        // Esc outside edit mode.
        bool closed;
    } cases[] = {
        {"Enter chooses the current route", {TKey::Enter}, -1, {{1, 7, 9, 1}, {2, 7, 10, 0}, {3, 8, 1, 1}}, true},
        {"Down and Enter chooses the next",
         {TKey::Down, TKey::Enter},
         -1,
         {{1, 7, 9, 0}, {2, 7, 10, 1}, {3, 8, 1, 1}},
         true},
        {"Esc changes nothing", {TKey::Esc}, -1, {{1, 7, 9, 0}, {2, 7, 10, 1}, {3, 8, 1, 1}}, true},
        {"F9, a new row, F9 stores it with the station",
         {TKey::F9, TKey::Insert, TKey::F9},
         -1,
         {{1, 7, 9, 0}, {2, 7, 10, 1}, {3, 8, 1, 1}, {4, 7, 0, 0}},
         false},
        {"Ctrl+Delete answered No",
         {TKey::F9, TKey::CtrlDelete},
         0,
         {{1, 7, 9, 0}, {2, 7, 10, 1}, {3, 8, 1, 1}},
         false},
        {"Ctrl+Delete answered Yes", {TKey::F9, TKey::CtrlDelete}, 1, {{2, 7, 10, 1}, {3, 8, 1, 1}}, false},
        {"Enter in edit mode does not choose",
         {TKey::F9, TKey::Enter, TKey::Esc},
         -1,
         {{1, 7, 9, 0}, {2, 7, 10, 1}, {3, 8, 1, 1}},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases change Path.db, so the tables are written again to keep each case's
        // expected rows independent of the order of the cases.
        WriteStationFixture(dir.path(), TwoStations(GetParam()));
        boxes.Clear();
        // A question is queued only when the case expects one; the check below then requires
        // exactly one box, and none otherwise.
        if (c.answerYes >= 0)
            boxes.Answer(c.answerYes ? TMessageAnswer::Yes : TMessageAnswer::No);
        auto dialog = Open(7);
        for (TKey key : c.keys)
            Press(dialog->DBGrid1, key);
        EXPECT_EQ(dialog->isVisible(), !c.closed);
        EXPECT_EQ(boxes.Shown().size(), c.answerYes >= 0 ? 1u : 0u);
        std::vector<std::array<int, 4>> rows;
        for (const QString& row : DumpRows(table)) {
            // Fields of a dumped row are separated by spaces; index 8 is Label, the ninth field.
            const QStringList values = row.split(u' ');
            rows.push_back({values[0].toInt(), values[1].toInt(), values[2].toInt(), values[8].toInt()});
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// F9 puts the grid into edit mode; each case edits row 0 (route 1), and a refused value must both
// return false and show exactly one box, while a stored one shows none.
TEST_P(RouteList, EditedCellsAreStoredOrRefused) {
    auto dialog = Open(7);
    Press(dialog->DBGrid1, TKey::F9);
    TPathListModel& model = dialog->Model();
    // Even in edit mode the Label column is not editable, so a route is marked only by choosing
    // it.
    EXPECT_FALSE(model.flags(model.index(0, int(TPathColumn::Label))) & Qt::ItemIsEditable) << "choosing marks";
    const QString name = U("Резерв через ВК №2");
    struct TCase {
        TPathColumn column;
        const char* text;
        bool stored;
    } cases[] = {
        {TPathColumn::Name, "Резерв через ВК №2", true},
        {TPathColumn::Num, "11", true},
        {TPathColumn::Num, "один", false},
        {TPathColumn::Path, "12345", false},  // longer than 4
        {TPathColumn::Name, "5 €", false},    // outside CP866
        {TPathColumn::Telefon, "+7 495 000-00-00", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.Clear();
        EXPECT_EQ(model.setData(model.index(0, int(c.column)), U(c.text), Qt::EditRole), c.stored);
        EXPECT_EQ(boxes.Shown().size(), c.stored ? 0u : 1u);
    }
    // Row 0 of the model is route 1, the first row dumped: Num holds the stored 11, Name holds the
    // CP866 bytes of the stored name as Python's cp866 encodes them, and Path keeps the original
    // "12" (printed as x and hex) because "12345" was refused.
    const QStringList first = DumpRows(table).first().split(u' ');
    EXPECT_EQ(first[2], U("11"));
    EXPECT_EQ(first[3], PythonCp866Hex(name));
    EXPECT_EQ(first[4], QStringLiteral("x") + QString::fromLatin1(QByteArray("12").toHex())) << "kept";
    // Num 11 is also shown as "Модем" rather than as its number.
    EXPECT_EQ(model.data(model.index(0, int(TPathColumn::Num)), Qt::DisplayRole).toString(), U("Модем"));
}

// Path.db is deleted after the dialog has read it; both an insert in edit mode and, after the
// second F9 leaves edit mode, a choice with Enter must report a message and must not create the
// file again.
TEST_P(RouteList, ATableGoneWhileOpenGivesAMessageAndNoFile) {
    auto dialog = Open(7);
    ASSERT_TRUE(QFile::remove(table));
    Press(dialog->DBGrid1, TKey::F9);
    Press(dialog->DBGrid1, TKey::Insert);
    EXPECT_FALSE(boxes.Shown().empty());
    EXPECT_FALSE(QFile::exists(table));
    Press(dialog->DBGrid1, TKey::F9);
    boxes.Clear();
    Press(dialog->DBGrid1, TKey::Enter);
    EXPECT_FALSE(boxes.Shown().empty());
    EXPECT_FALSE(QFile::exists(table));
}

// Whatever the route table refuses, the operator gets the database box and
// the console's trace keeps the table's own reason, which names the file.
TEST_P(RouteList, ATableThatFailsShowsTheBoxAndTracesWhy) {
    // Gone deletes Path.db, Garbage overwrites it with 2048 'x' bytes; the cases alternate between
    // the two.
    enum class TDamage { Gone, Garbage };
    // The operation runs over the folder and breaks the table when told, so
    // that a write meets a table that was whole when the list was read.
    using TOperation = std::function<void(const QString& folder, IMessageBoxes&, const std::function<void()>& damage)>;
    // Wraps an operation on the route list of station 7: the list is loaded while the table is
    // whole, then damaged, then the operation runs, so each case meets a table that was readable
    // moments before.
    const auto onTheList = [](std::function<void(TPathListLogic&)> operation) -> TOperation {
        return [operation](const QString& folder, IMessageBoxes& messages, const std::function<void()>& damage) {
            TPathListLogic logic(folder, 7, messages);
            logic.Load();
            damage();
            operation(logic);
        };
    };
    struct TCase {
        const char* what;
        TDamage damage;
        TOperation operation;
    } cases[] = {
        {"reading the routes again", TDamage::Gone, onTheList([](TPathListLogic& l) { l.Reload(); })},
        {"choosing a route", TDamage::Garbage, onTheList([](TPathListLogic& l) { l.Choose(0); })},
        {"editing a field", TDamage::Gone,
         onTheList([](TPathListLogic& l) { l.SetField(0, TPathColumn::Name, U("x")); })},
        {"adding a route", TDamage::Garbage, onTheList([](TPathListLogic& l) { l.AddRoute(); })},
        {"deleting a route", TDamage::Gone, onTheList([](TPathListLogic& l) { l.DeleteRoute(0); })},
        {"the main window's route command", TDamage::Garbage,
         [](const QString& folder, IMessageBoxes& messages, const std::function<void()>& damage) {
             // This case damages the table before anything is read, then asks the main window's
             // route command of a host whose configuration folder is the test folder and whose
             // selected station is 7; the command must report failure.
             damage();
             QMdiArea frame;
             TRecordingUi linkUi;
             TQtLinkEnvironment environment;
             TLinkHost host(linkUi, environment);
             host.State().PathCollection.ConfigDB = folder;
             host.State().SelectedState.Station.Id = 7;
             EXPECT_FALSE(TWindowOpeners(frame, host, messages).Route());
         }},
    };
    // The damage of each case breaks the table, so the fixture is written again and the recorded
    // boxes cleared before each one.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStationFixture(dir.path(), TwoStations(GetParam()));
        boxes.Clear();
        boxes.Answer(TMessageAnswer::Yes);  // the question before a delete
        const auto damage = [&] {
            if (c.damage == TDamage::Gone) {
                ASSERT_TRUE(QFile::remove(table));
                return;
            }
            WriteFile(table, QByteArray(2048, 'x'));
        };
        // Capture starts before the operation so that any trace line written during it is seen.
        TTraceCapture trace;
        c.operation(dir.path(), boxes, damage);
        // Exactly one error box, the database one, whatever the operation and whichever damage was
        // used.
        EXPECT_EQ(boxes.Errors(), QStringList{kDatabaseErrorText});
        EXPECT_TRUE(trace.Says(QStringLiteral("desk.console"), table))
            << trace.Lines("desk.console").join('\n').toStdString();
    }
}

// The caption is the route name after a prefix, or a fixed "no route" text for an empty name; the
// modal dialog is then driven by key or close, and SelectRoute over a folder without tables throws
// instead of returning.
TEST_P(RouteList, SelectRouteGivesTheChosenNameAndTheCaption) {
    EXPECT_EQ(RouteButtonCaption(U("Основной")), U("Маршрут - Основной"));
    EXPECT_EQ(RouteButtonCaption(QString()), U("Маршрут не задан"));
    WhenModalShows<TPathListDlg>([](TPathListDlg& dialog) { QTest::keyClick(dialog.DBGrid1, Qt::Key_Return); });
    // Enter chooses the current row at open, route 1 "Прямой", although route 2 was the chosen one
    // before.
    EXPECT_EQ(SelectRoute(dir.path(), 7, boxes), U("Прямой"));
    WhenModalShows<TPathListDlg>([](TPathListDlg& dialog) { dialog.close(); });
    EXPECT_EQ(SelectRoute(dir.path(), 8, boxes), U("Основной")) << "closed: the route chosen before";
    EXPECT_THROW(SelectRoute(dir.filePath(U("missing")), 7, boxes), EParadoxError);
}

// Runs every RouteList test with false and with true for the keyed flag.
INSTANTIATE_TEST_SUITE_P(PlainAndKeyed, RouteList, ::testing::Bool());

}  // namespace
