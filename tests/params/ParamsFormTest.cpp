/*
 * Tests the parameter window's Qt form. Before each test the fixture fills a fake controller's
 * store with five values and scripts the file dialogs and a warning box that declines. It then
 * builds TParamsForm2 for version 3090400 and reads from the device. The tests work through the
 * form's model, inspector view, delegate and file commands, checking shown text, masking of
 * secrets, row marks, blocking of auto-poll, the layout of the names column and refusing a close.
 * The last test checks the duration editor dialog's parsing and formatting on its own.
 */
#include "ChildProcess.h"
#include "FakeController.h"
#include "QtPrinters.h"
#include "TestFiles.h"

#include "params/ParamsForm.h"
#include "params/TimeEditorForm.h"
#include "text/ConnectionText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "WidgetApplication.h"

#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString so the Cyrillic expectations compare by text and not by
// local encoding.
QString U(const char* text) { return QString::fromUtf8(text); }

class ParamsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // App() runs before any widget of the form is created.
        App();
        // Id 98 is the value later expected masked, 74 holds the value shown as "Orbeline", 9
        // drives the check box and 14 is a millisecond value shown as "5 с".
        controller.Store = {{17, TParamValue::DWord(200)},
                            {98, TParamValue::DWord(4321)},
                            {9, TParamValue::Boolean(false)},
                            {14, TParamValue::Int64(5000)},
                            {74, TParamValue::DWord(1)}};
        // Every OK/Cancel warning is declined, which the low-rate test relies on to see a write
        // abandoned.
        dialogs.OkCancelWarning = [](const QString&) { return false; };
        // The export dialog hands back the secrets choice from exportSecrets and the bare path
        // "out". The export test then opens "out.xlsx", so the form adds the format's extension
        // itself.
        dialogs.ExportFileName = [this](QWidget*, uint8_t, bool& secrets) {
            secrets = exportSecrets;
            return dir.filePath(QStringLiteral("out"));
        };
        // Stays empty until a test sets importPath before calling ImportClicked.
        dialogs.ImportFileName = [this](QWidget*) { return importPath; };
        form = std::make_unique<TParamsForm2>(TDeviceWindowContext{controller, messages}, TSelectedState{}, false,
                                              3090400, dialogs);
        // Fills every row's text from the fake store, so the tests start from read values with all
        // marks cleared.
        form->ReadFromDevice();
    }

    // Maps a parameter id to its row through the logic, then to the model index used for values.
    // Tests of the name cell pass column 0 explicitly.
    QModelIndex ValueIndex(uint8_t id) {
        return form->Model().IndexOfRow(form->Logic().RowIndex(form->Logic().FindParamRow(id)));
    }

    TFakeController controller;
    TScriptedUi messages;
    TParamsDialogs dialogs;
    QTemporaryDir dir;
    bool exportSecrets = false;
    QString importPath;
    std::unique_ptr<TParamsForm2> form;
};

TEST_F(ParamsFormTest, ShowsValuesWithSecretsMasked) {
    auto& model = form->Model();
    EXPECT_EQ(model.data(ValueIndex(17), Qt::DisplayRole).toString(), U("200"));
    // The mask is returned for the edit role too, so opening an editor on the password never puts
    // the real digits in the field.
    EXPECT_EQ(model.data(ValueIndex(98), Qt::DisplayRole).toString(), kPasswordMask);
    EXPECT_EQ(model.data(ValueIndex(98), Qt::EditRole).toString(), kPasswordMask);
    EXPECT_EQ(model.data(ValueIndex(74), Qt::DisplayRole).toString(), U("Orbeline"));
    EXPECT_EQ(model.data(ValueIndex(9), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Id 37 is not in the store, yet its row still exists and is read-only.
    EXPECT_FALSE(model.flags(ValueIndex(37)) & Qt::ItemIsEditable) << "read-only";
    EXPECT_TRUE(model.flags(ValueIndex(17)) & Qt::ItemIsEditable);
    // categories are the top level, in bold
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.data(first, Qt::DisplayRole).toString(), U("Интерфейсы GPRS и CSD"));
    EXPECT_TRUE(model.data(first, Qt::FontRole).value<QFont>().bold());
    EXPECT_GT(model.rowCount(first), 0);
}

TEST_F(ParamsFormTest, InspectorHeadersAreWordsNamesAlignAndTheSplitFollowsTheWindow) {
    TParamsTreeView& view = form->Inspector();
    // Header captions come from the model, one per column: the parameter name, then the value.
    EXPECT_EQ(form->Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), U("Параметр"));
    EXPECT_EQ(form->Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), U("Значение"));
    form->resize(800, 600);
    form->show();
    // Processing events lets the shown window lay out its geometry before column widths are read.
    QApplication::processEvents();
    // a read-only row's name starts where a writable row's does
    const QModelIndex readOnly = form->Model().IndexOfRow(form->Logic().RowIndex(form->Logic().FindParamRow(37)), 0);
    const QModelIndex writable = form->Model().IndexOfRow(form->Logic().RowIndex(form->Logic().FindParamRow(17)), 0);
    const auto iconWidth = [&](const QModelIndex& index) {
        return form->Model().data(index, Qt::DecorationRole).value<QIcon>().actualSize(QSize(64, 64)).width();
    };
    // Read-only and writable rows carry icons of the same non-zero width, so their names line up.
    EXPECT_EQ(view.visualRect(readOnly).left(), view.visualRect(writable).left());
    EXPECT_EQ(iconWidth(readOnly), iconWidth(writable));
    EXPECT_GT(iconWidth(readOnly), 0);
    // the names' column keeps its share of a wider window
    const double narrowShare = double(view.columnWidth(0)) / view.viewport()->width();
    form->resize(1600, 600);
    QApplication::processEvents();
    const double wideShare = double(view.columnWidth(0)) / view.viewport()->width();
    EXPECT_NEAR(wideShare, narrowShare, 0.02);
    EXPECT_GT(view.columnWidth(0), 600) << "long names get the room of a wide window";
    // the operator's drag sets a new share that the next resize keeps
    view.header()->resizeSection(0, view.viewport()->width() / 4);
    form->resize(1000, 600);
    QApplication::processEvents();
    EXPECT_NEAR(double(view.columnWidth(0)) / view.viewport()->width(), 0.25, 0.02);
}

// However the window is tiled or cascaded, at its smallest a row's name
// still shows a name of some length whole, and several rows stay in sight.
TEST_F(ParamsFormTest, SmallestWindowKeepsNamesReadable) {
    // minimumSizeHint is the smallest size the form asks for, so every check below holds at that
    // size.
    form->resize(form->minimumSizeHint());
    form->show();
    QApplication::processEvents();
    TParamsTreeView& view = form->Inspector();
    const QModelIndex row = form->Model().IndexOfRow(form->Logic().RowIndex(form->Logic().FindParamRow(17)), 0);
    const QRect name = view.visualRect(row);
    const int iconWidth = form->Model().data(row, Qt::DecorationRole).value<QIcon>().actualSize(QSize(64, 64)).width();
    // The name cell's width, less its icon, must fit this caption's full text advance in the
    // view's font.
    EXPECT_GE(name.width() - iconWidth, view.fontMetrics().horizontalAdvance(U("Параметры GPRS-соединения")));
    // At least six rows of this height must fit in the viewport.
    EXPECT_GE(view.viewport()->height(), 6 * name.height());
}

TEST_F(ParamsFormTest, EditsMarkRowsAndBlockAutoPoll) {
    auto& model = form->Model();
    // Right after the read nothing is marked, so polling is allowed.
    EXPECT_TRUE(form->MayAutoPoll());
    // a check box commits at once
    ASSERT_TRUE(model.setData(ValueIndex(9), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(form->Logic().FindParamRow(9)->Mark, TRowMark::Modified);
    EXPECT_FALSE(form->MayAutoPoll());
    // a refused text shows the row's message and keeps the value
    EXPECT_FALSE(model.setData(ValueIndex(14), U("1ч"), Qt::EditRole));
    ASSERT_EQ(messages.Errors().size(), 1);
    EXPECT_TRUE(messages.Errors()[0].startsWith(U("Задайте количество миллисекунд")));
    EXPECT_EQ(form->Logic().FindParamRow(14)->Text, U("5 с"));
    // the masked password typed back changes nothing
    ASSERT_TRUE(model.setData(ValueIndex(98), kPasswordMask, Qt::EditRole));
    EXPECT_EQ(form->Logic().FindParamRow(98)->Mark, TRowMark::Unchanged);
    form->WriteToDevice();
    // Only row 9 was modified, so the single write payload is its id followed by one byte for
    // true. Polling resumes once the write has gone out.
    EXPECT_EQ(controller.Payloads(0, 2).back(), (std::vector<uint8_t>{9, 1}));
    EXPECT_TRUE(form->MayAutoPoll());
}

TEST_F(ParamsFormTest, EllipsisOpensTheRowsValueEditor) {
    // Stands in for a value editor dialog: it ignores the text it is given and always answers "2
    // мин" as confirmed.
    class TScripted : public IValueEditor {
    public:
        void SetText(const QString&) override {}
        bool GetText(QString& text) override {
            text = QStringLiteral("2 мин");
            return true;
        }
        bool Execute() override { return true; }
    };
    std::vector<TValueEditorKind> asked;
    // The replaced factory records which editor kind the delegate asks for.
    form->Delegate().Factory = [&](TValueEditorKind kind) {
        asked.push_back(kind);
        return std::make_unique<TScripted>();
    };
    QWidget parent;
    QStyleOptionViewItem option;
    // The editor for the duration row is a widget holding a line edit and a tool button. Clicking
    // the button runs the factory's editor.
    QWidget* editor = form->Delegate().createEditor(&parent, option, ValueIndex(14));
    auto* button = editor->findChild<QToolButton*>();
    ASSERT_TRUE(button);
    button->click();
    // Exactly one Duration editor is asked for. Its text then goes into the row, which is marked
    // Modified, and into the open line edit.
    EXPECT_EQ(asked, std::vector<TValueEditorKind>{TValueEditorKind::Duration});
    EXPECT_EQ(form->Logic().FindParamRow(14)->Text, U("2 мин"));
    EXPECT_EQ(form->Logic().FindParamRow(14)->Mark, TRowMark::Modified);
    EXPECT_EQ(editor->findChild<QLineEdit*>()->text(), U("2 мин"));
}

// The value editors are dialogs of the parameter window: a window manager
// keeps them above the main window while an error box is open over them.
TEST_F(ParamsFormTest, ValueEditorsAreDialogsOfTheWindow) {
    using K = TValueEditorKind;
    // Each editor kind from the real factory must be a QWidget whose parent is the form and which
    // is a window of its own.
    for (const K kind : {K::Duration, K::Gprs, K::Serial, K::TimeZone, K::RegModes, K::AlarmEvents, K::Brightness,
                         K::Holidays, K::TimeServers}) {
        SCOPED_TRACE(int(kind));
        const std::unique_ptr<IValueEditor> editor = form->Delegate().Factory(kind);
        auto* dialog = dynamic_cast<QWidget*>(editor.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), form.get());
        EXPECT_TRUE(dialog->isWindow());
    }
}

TEST_F(ParamsFormTest, ExportAsksAboutPasswordsAndImportReadsBack) {
    // Runs once without and once with secrets. Each pass exports, finds the row whose column 0
    // holds 98, and checks column 2 for the real value or the mask. It then imports the same file
    // back.
    for (const bool secrets : {false, true}) {
        exportSecrets = secrets;
        form->ExportToFile(efSpreadsheet);
        QString error;
        const auto sheet = ReadSpreadsheetFile(dir.filePath(QStringLiteral("out.xlsx")), error);
        ASSERT_TRUE(sheet) << error.toStdString();
        bool found = false;
        for (int row = 0; row < sheet->RowCount(); ++row)
            if (sheet->Cell(row, 0) == u"98") {
                EXPECT_EQ(sheet->Cell(row, 2), secrets ? U("4321") : kPasswordMask);
                found = true;
            }
        EXPECT_TRUE(found);
        importPath = dir.filePath(QStringLiteral("out.xlsx"));
        form->ImportClicked();
        // Importing the masked file changes nothing, because a masked password keeps the stored
        // value, so no row is marked and polling stays allowed.
        EXPECT_TRUE(form->MayAutoPoll()) << "nothing differs";
    }
    form->ExportToFile(efXml);
    EXPECT_TRUE(messages.Errors().isEmpty());
    // Printing and previewing are both answered with the same "operation not supported" notice,
    // and the XML export before them reports no error.
    form->Print();
    form->Preview();
    EXPECT_EQ(messages.Infos(), QStringList(2, U("Форма не поддерживает данную операцию.")));
}

TEST_F(ParamsFormTest, AnExportTheDiskCannotTakeIsReportedInABoxAndTheLog) {
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // The existing file's contents must survive the failed export unchanged.
    WriteFile(path, "the last good export");
    // The export runs in a child process, started with the argument {256}. The lambda returns the
    // recorded message lines followed by the controller's log for checking here.
    const TChildRun run = RunInChild(
        [&] {
            form->ExportToFile(efText);
            return messages.Lines() + controller.log;
        },
        {256});
    ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
    const QString said = QStringLiteral("Не удаётся записать файл «%1»: %2.").arg(path, qt_error_string(EFBIG));
    // The same text appears twice, once with an "error: " prefix and once bare: the EFBIG system
    // message inside the form's could-not-write sentence.
    EXPECT_EQ(run.Lines, QStringList({"error: " + said, said}));
    EXPECT_EQ(ReadFile(path), "the last good export");
}

TEST_F(ParamsFormTest, DurationMenuOnlyForMillisecondCaptions) {
    const int row = form->Logic().RowIndex(form->Logic().FindParamRow(21));
    // Row 21's own caption does not end in the millisecond suffix, so the form offers no duration
    // menu.
    EXPECT_EQ(form->DurationMenuFor(row), nullptr);
    form->Logic().Row(row).Caption = U("Период, мс");
    QMenu* menu = form->DurationMenuFor(row);
    ASSERT_TRUE(menu);
    QStringList captions;
    // Separators are skipped, so only the eight preset durations are compared, in menu order.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            captions << action->text();
    EXPECT_EQ(captions, (QStringList{U("5 минут"), U("15 минут"), U("30 минут"), U("1 час"), U("3 часа"), U("6 часов"),
                                     U("12 часов"), U("1 сутки")}));
    // The last preset is one day, so the row's text becomes "1 сут". The row counts as an edit and
    // blocks polling.
    menu->actions().last()->trigger();
    EXPECT_EQ(form->Logic().Row(row).Text, U("1 сут"));
    EXPECT_FALSE(form->MayAutoPoll());
}

TEST_F(ParamsFormTest, CloseIsRefusedWhileTheLinkWorks) {
    TFakeLink busyLink;
    busyLink.busy = true;
    TParamsForm2 window(TDeviceWindowContext{busyLink, messages}, TSelectedState{}, false, 3090400, dialogs);
    // The window lives on the stack, so an accepted close must not delete it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QCloseEvent refused;
    QApplication::sendEvent(&window, &refused);
    // While the link reports busy the close event is ignored. Once the link is idle the same
    // window accepts it.
    EXPECT_FALSE(refused.isAccepted());
    busyLink.busy = false;
    QCloseEvent accepted;
    QApplication::sendEvent(&window, &accepted);
    EXPECT_TRUE(accepted.isAccepted());
}

TEST_F(ParamsFormTest, LowRateQuestionGoesThroughTheWindowsBoxes) {
    const auto row = form->Logic().RowIndex(form->Logic().FindParamRow(70));
    QString error;
    // The typed serial setting with a low rate is accepted as text. The question about it comes
    // only when writing.
    ASSERT_TRUE(form->Logic().AcceptTypedText(row, U("1200 8N1"), error));
    form->WriteToDevice();
    EXPECT_TRUE(messages.Errors().isEmpty()) << "a declined question shows no second box";
    // The question goes to the form's dialogs, whose OkCancelWarning declines it. The write is
    // then dropped with no error box and no payload.
    EXPECT_TRUE(controller.Payloads(0, 2).empty());
}

TEST(TimeEditorForm, LoadsAndWritesDurationText) {
    App();
    struct TEditorCase {
        const char* text;
        std::array<int, 5> spins;
        const char* back;
    };
    // Each case gives an input text, the five spins expected in order from days to milliseconds,
    // and the text the dialog gives back. A bare number counts as milliseconds: 5400000 is 1 h 30
    // min, and 86399999999 is 999 days plus 86399999 ms. Text that cannot be read leaves all spins
    // at zero and gives "0 мс".
    const TEditorCase cases[] = {
        {"1 сут 2 ч", {1, 2, 0, 0, 0}, "1 сут 2 ч"},
        {"5400000", {0, 1, 30, 0, 0}, "1 ч 30 мин"},
        {"90 мин", {0, 1, 30, 0, 0}, "1 ч 30 мин"},
        {"86399999999", {999, 23, 59, 59, 999}, "999 сут 23 ч 59 мин 59 с 999 мс"},
        {"nonsense", {0, 0, 0, 0, 0}, "0 мс"},
    };
    for (const TEditorCase& c : cases) {
        // A fresh dialog per case, so no spin value carries over from the previous text.
        TTimeEditorForm dialog;
        dialog.SetText(U(c.text));
        const std::array<int, 5> shown = {dialog.eDD->value(), dialog.eHH->value(), dialog.eMM->value(),
                                          dialog.eSS->value(), dialog.eMS->value()};
        EXPECT_EQ(shown, c.spins) << c.text;
        QString text;
        ASSERT_TRUE(dialog.GetText(text));
        EXPECT_EQ(text, U(c.back));
    }
}

}  // namespace
