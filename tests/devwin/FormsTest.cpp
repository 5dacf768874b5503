/*
 * Drives the device and events windows, the interval dialog, message boxes and file dialogs as
 * real widgets: TFakeLink answers device requests through a test-set function,
 * TScriptedMessageBoxes records operator messages and TFakeClock supplies computer time. Modal
 * boxes and file dialogs block the calling test, so helpers arm a QTimer that looks for the active
 * modal widget every 10 ms, reads or answers it, and gives up after a set number of tries. Each
 * helper must be armed before the call that opens its dialog, and the variables it writes to must
 * outlive that call.
 */
#include "FakeClock.h"
#include "FakeLink.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "TestApplication.h"
#include "WidgetApplication.h"
#include "WireBytes.h"
#include "datetime/DateTimeForm.h"
#include "events/EventsForm.h"
#include "events/TimeIntervalDialog.h"
#include "export/DialogFolder.h"
#include "export/ExportDialog.h"
#include "mainwin/DeskApplication.h"
#include "params/ParamsForm.h"
#include "widgets/QtMessageBoxes.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

const int64_t k2026 = 1767225600000;  // 2026-01-01 00:00 on the wire

// Made before any widget of the fixture.
class FormsTest : public ::testing::Test, private TApplicationFirst {
protected:
    void SetUp() override {
        link_.selected.Station.Name = QStringLiteral("КП Северная");
        // The 100 ms part lets the computer's shown time prove that milliseconds are displayed.
        clock_.now = QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0, 100));
    }
    // The link and messages belong to the fixture, so they outlive every form built from this
    // context.
    TDeviceWindowContext Context() { return {link_, messages_}; }

    TFakeLink link_;
    TScriptedMessageBoxes messages_;
    TFakeClock clock_;
    QMdiArea frame_;
};

TBytes ClockAnswer(bool summer) {
    // The time is k2026 plus 3723004 ms, that is 3600000 + 120000 + 3000 + 4, giving the
    // 01:02:03.004 shown below; the last byte carries the summer-time flag.
    return Answer(0, 0, Concat({{0}, BigEndian(uint64_t(k2026 + 3723004), 8), {0x44, 1, 0x45, summer}}));
}

TEST_F(FormsTest, DateTimeWindowOpensOnlyAfterAGoodRead) {
    // This answer makes ShowDateTimeForm return 1, open no subwindow and show exactly one message.
    link_.answer = [](const TBytes&) { return std::optional<TBytes>(Answer(0, 0, TBytes(14, 0))); };
    EXPECT_EQ(ShowDateTimeForm(frame_, Context(), clock_), 1);
    EXPECT_TRUE(frame_.subWindowList().isEmpty());
    EXPECT_EQ(messages_.Lines().size(), 1);

    link_.answer = [](const TBytes&) { return std::optional<TBytes>(ClockAnswer(true)); };
    ASSERT_EQ(ShowDateTimeForm(frame_, Context(), clock_), 0);
    ASSERT_EQ(frame_.subWindowList().size(), 1);
    auto* form = dynamic_cast<TDateTimeForm*>(frame_.subWindowList()[0]->widget());
    ASSERT_NE(form, nullptr);
    const TClockTexts texts = form->ShownTexts();
    // The caption carries the summer-time mark because ClockAnswer(true) set the flag.
    EXPECT_EQ(texts.device, "01.01.2026 01:02:03.004");
    EXPECT_EQ(texts.deviceCaption, QStringLiteral("Устройство [летнее время]"));
    // Shows .100, the clock at its first reading, since each reading moves the fake clock on by 1
    // ms.
    EXPECT_EQ(texts.computer, "01.05.2026 10:00:00.100");
    EXPECT_EQ(form->findChild<QLabel*>("StancName")->text(), QStringLiteral("КП Северная"));
}

TEST_F(FormsTest, OperationsNotOfferedSayIt) {
    link_.answer = [](const TBytes&) { return std::optional<TBytes>(ClockAnswer(false)); };
    TDateTimeForm form(Context(), clock_, link_.selected, ReadDeviceDateTime(link_, link_.selected, messages_));
    // Export, print and preview each give the same info message and nothing else.
    form.ExportToFile(efText);
    form.Print();
    form.Preview();
    const QString info = QStringLiteral("info: Форма не поддерживает данную операцию.");
    EXPECT_EQ(messages_.Lines(), QStringList({info, info, info}));
}

TEST_F(FormsTest, DeviceWindowStaysOpenWhileBusyOrContinuouslyPolling) {
    link_.answer = [](const TBytes&) { return std::optional<TBytes>(ClockAnswer(false)); };
    ASSERT_EQ(ShowDateTimeForm(frame_, Context(), clock_), 0);
    QMdiSubWindow* child = frame_.subWindowList()[0];
    // Closing is refused while the selected device is polled continuously or the link is busy, and
    // allowed only when both are clear.
    link_.selected.ContinuousPoll = true;
    EXPECT_FALSE(child->close());
    link_.selected.ContinuousPoll = false;
    link_.busy = true;
    EXPECT_FALSE(child->close());
    link_.busy = false;
    EXPECT_TRUE(child->close());
}

TEST_F(FormsTest, IntervalDialogEnablesThePickersOnlyWithoutAll) {
    TEventInterval preset = DefaultEventInterval(QDateTime(QDate(2026, 3, 10), QTime(15, 30, 20)));
    TTimeIntervalDialog dialog(preset);
    QFont bold = dialog.font();
    bold.setBold(true);
    // The dialog's minimum width must exceed the title's width in bold.
    EXPECT_GT(dialog.minimumWidth(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()))
        << "room for the whole title";
    auto* all = dialog.findChild<QCheckBox*>("CheckBox1");
    ASSERT_NE(all, nullptr);
    // "CheckBox1" is the whole-period box; while it is checked every date picker is disabled.
    EXPECT_TRUE(all->isChecked());
    const auto dates = dialog.findChildren<QDateEdit*>();
    for (auto* picker : dates)
        EXPECT_FALSE(picker->isEnabled());
    all->setChecked(false);
    for (auto* picker : dates)
        EXPECT_TRUE(picker->isEnabled());
    const TEventInterval chosen = dialog.Interval();
    EXPECT_FALSE(chosen.All);
    // The default interval starts seven days before the given time at midnight UTC and ends at the
    // given time.
    EXPECT_EQ(DateTimeToQDateTime(chosen.Start), QDateTime(QDate(2026, 3, 3), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(DateTimeToQDateTime(chosen.End), QDateTime(QDate(2026, 3, 10), QTime(15, 30, 20), Qt::UTC));
}

TEST_F(FormsTest, CancelledIntervalOpensNothingAndSendsNothing) {
    // An interval asker returning false stands for Cancel: the function returns 1 and no request
    // reaches the link.
    EXPECT_EQ(ShowEventsForm(frame_, Context(), QStringLiteral("Все регистраторы"), kAllRegistrators,
                             [](TEventInterval&) { return false; }),
              1);
    EXPECT_TRUE(frame_.subWindowList().isEmpty());
    EXPECT_TRUE(link_.requests.empty());
}

TEST_F(FormsTest, EventsWindowShowsNewestFirstAndExportsInTheShownOrder) {
    link_.answer = [](const TBytes& request) {
        // Byte 1 of the request is the registrator, so each one answers with one event at k2026
        // plus that many minutes and code 5001 plus its number.
        const uint8_t registrator = request[1];
        return std::optional<TBytes>(
            Answer(1, registrator, EventRecord(k2026 + registrator * 60000, 5001 + registrator, 0)));
    };
    ASSERT_EQ(ShowEventsForm(frame_, Context(), QStringLiteral("Все регистраторы"), kAllRegistrators,
                             [](TEventInterval&) { return true; }),
              0);
    QMdiSubWindow* child = frame_.subWindowList().value(0);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isMaximized());
    auto* form = dynamic_cast<TEventsForm*>(child->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Все регистраторы"));
    // One request per registrator; codes 5001 to 5006 mean registrators 0 to 5.
    EXPECT_EQ(link_.requests.size(), 6u);
    const auto* model = form->Grid()->model();
    ASSERT_EQ(model->rowCount(), 6);
    // Newest first: the latest event, code 5006, is on top.
    EXPECT_EQ(model->index(0, 1).data().toString(), "5006");
    EXPECT_EQ(model->index(5, 1).data().toString(), "5001");
    EXPECT_FALSE(form->ReadTimeText().isEmpty());
    // The time of the last read is drawn as the station's panel beside it.
    EXPECT_EQ(form->findChild<QLabel*>("panDateTime")->styleSheet(),
              form->findChild<QLabel*>("StancName")->styleSheet());

    // Sorted by code ascending by the operator, the export follows the grid.
    form->Grid()->sortByColumn(1, Qt::AscendingOrder);
    QTemporaryDir dir;
    const QString path = dir.filePath("events.txt");
    int asked = 0;
    // Replaces the file dialog; the proposed name is the window title.
    form->SetFileNameAsker([&](uint8_t, const QString& proposed) {
        ++asked;
        EXPECT_EQ(proposed, QStringLiteral("Все регистраторы"));
        return path;
    });
    form->ExportToFile(efXml);
    EXPECT_EQ(asked, 0) << "format 3 does nothing";
    form->ExportToFile(efText);
    // Only efText reached the asker.
    EXPECT_EQ(asked, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(
        lines[1],
        QStringLiteral("01.01.2026 00:00:00\t|5001\t|Включение устройства\t|COM1: По умолчанию; COM2: По умолчанию"));
}

// Answers the next modal box with the given button and records its caption;
// looks again every 10 ms until the box is up.
void AnswerNextBox(QMessageBox::StandardButton button, QString& caption, int triesLeft = 500) {
    // caption is captured by reference; 500 tries at 10 ms give the box about five seconds to
    // appear.
    QTimer::singleShot(10, [button, &caption, triesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                AnswerNextBox(button, caption, triesLeft - 1);
            return;
        }
        caption = box->windowTitle();
        // The click ends the box's modal loop and hands control back to the call that opened it.
        box->button(button)->click();
    });
}

TEST_F(FormsTest, MessageBoxesCarryTheirCaptionsAndOnlyYesAgrees) {
    TQtMessageBoxes boxes;
    QString caption;
    AnswerNextBox(QMessageBox::Ok, caption);
    boxes.ShowError("e");
    EXPECT_EQ(caption, QStringLiteral("Ошибка"));
    AnswerNextBox(QMessageBox::Ok, caption);
    boxes.ShowInfo("i");
    EXPECT_EQ(caption, QStringLiteral("Информация"));
    AnswerNextBox(QMessageBox::Yes, caption);
    // Yes gives true and No gives false.
    EXPECT_TRUE(boxes.AskYesNo("q"));
    EXPECT_EQ(caption, QStringLiteral("Подтверждение"));
    AnswerNextBox(QMessageBox::No, caption);
    EXPECT_FALSE(boxes.AskYesNo("q"));
}

// Runs the next file dialog: notes the folder it starts in and its title,
// then chooses the file given, or cancels when none is given.
struct TFileDialogSeen {
    QString folder, title;
};
void ChooseInNextFileDialog(const QString& file, TFileDialogSeen& seen, int triesLeft = 500) {
    QTimer::singleShot(10, [file, &seen, triesLeft] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                ChooseInNextFileDialog(file, seen, triesLeft - 1);
            return;
        }
        // Read before any change, so folder is the one the dialog opened in.
        seen = {dialog->directory().absolutePath(), dialog->windowTitle()};
        if (file.isEmpty()) {
            // reject makes the caller get an empty name.
            dialog->reject();
            return;
        }
        // As the operator does it: go to the folder, type the name. (selectFile
        // leaves a proposed name in place while the folder is still loading.)
        const QFileInfo chosen(file);
        dialog->setDirectory(chosen.absolutePath());
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen.fileName());
        // Called through the meta-object, so the dialog accepts exactly as on a button press.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// The export and import dialogs start in the documents folder, then where
// the operator chose last, never in the folder the program was started from.
TEST_F(FormsTest, FileDialogsStartInTheFolderUsedLastElseTheDocuments) {
    QTemporaryDir home;
    QDir(home.path()).mkpath("Documents");
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so the documents folder and the
    // saved settings both land there.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());

    TFileDialogSeen seen;
    ChooseInNextFileDialog({}, seen);
    // A cancelled dialog yields an empty name.
    EXPECT_TRUE(AskExportFileName(nullptr, efText, "Журнал", "Экспорт событий в файл").isEmpty());
    EXPECT_EQ(seen.folder, QDir(home.path()).filePath("Documents"));
    EXPECT_EQ(seen.title, "Экспорт событий в файл");

    QTemporaryDir chosen;
    ChooseInNextFileDialog(chosen.filePath("events.txt"), seen);
    EXPECT_EQ(AskExportFileName(nullptr, efText, "Журнал", "Экспорт событий в файл"), chosen.filePath("events.txt"));

    QWidget owner;
    owner.setWindowTitle("Параметры и статистика");
    ChooseInNextFileDialog({}, seen);
    // The parameter import dialog starts in the folder the event export chose, so the remembered
    // folder is shared between dialogs.
    TParamsDialogs::Standard().ImportFileName(&owner);
    EXPECT_EQ(seen.folder, chosen.path());
    EXPECT_EQ(seen.title, "Импорт конфигурации из файла");
}

// What the file list of the next file dialog shows, by file name: its size,
// type and date texts; the dialog is then cancelled. Empty when no dialog
// came or its list did not fill in time.
using TFileListTexts = std::map<QString, QStringList>;
void ReadNextFileList(const QStringList& names, TFileListTexts& texts, int triesLeft = 500) {
    // Columns 1 to 3 of each row are size, type and date.
    QTimer::singleShot(10, [names, &texts, triesLeft] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                ReadNextFileList(names, texts, triesLeft - 1);
            return;
        }
        // The list the operator sees: the detail view's model under its root.
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const auto read = [&] {
            texts.clear();
            const QAbstractItemModel* model = view->model();
            // Rows under the root index are the entries of the folder the dialog shows.
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const auto cell = [&](int column) {
                    return model->index(row, column, view->rootIndex()).data().toString();
                };
                texts[cell(0)] = QStringList{cell(1), cell(2), cell(3)};
            }
            // a file's size, type and date are gathered after its name
            for (const QString& name : names)
                if (!texts.contains(name) || texts[name].at(1).isEmpty() || texts[name].at(2).isEmpty())
                    return false;
            return true;
        };
        // WaitUntil keeps calling read until it returns true or gives up; on giving up, or with no
        // tree view, texts is emptied, which the test reports as an unfilled list.
        if (!view || !WaitUntil(read, 10000))
            texts.clear();
        dialog->reject();
    });
}

// The file list speaks the program's language and locale, not the desktop's
// (the tests run in the "C" locale, as a machine set up in English would).
TEST_F(FormsTest, FileDialogsListFilesInRussian) {
    // The static makes UseRussian run once per process even if the test repeats; the comma
    // expression only yields a bool.
    static const bool russian = (UseRussian(App()), true);
    (void)russian;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Архив")));
    const QDateTime modified(QDate(2026, 12, 17), QTime(16, 6));
    // the names every dialog's filter shows
    const std::pair<const char*, qint64> files[] = {{"big.xlsx", 3000}, {"one.xlsx", 1}, {"three.xlsx", 3}};
    for (const auto& [name, size] : files) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(size, 'x')), size);
        ASSERT_TRUE(file.flush());
        // A fixed modification time lets the date column be compared exactly for the files.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const QStringList names = {QStringLiteral("Архив"), QStringLiteral("big.xlsx"), QStringLiteral("one.xlsx"),
                               QStringLiteral("three.xlsx")};
    // A file path inside dir makes each of the dialogs below start in dir.
    RememberDialogFolder(dir.filePath(QStringLiteral("any")));
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Параметры и статистика"));
    // Each entry opens a modal dialog and blocks until ReadNextFileList cancels it.
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"export", [] { AskExportFileName(nullptr, efSpreadsheet, "Журнал", "Экспорт событий в файл"); }},
        {"parameter export",
         [&] {
             bool secrets = false;
             TParamsDialogs::Standard().ExportFileName(&owner, efSpreadsheet, secrets);
         }},
        {"import", [&] { TParamsDialogs::Standard().ImportFileName(&owner); }},
    };
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    const QRegularExpression shortDate(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
    for (const auto& [what, run] : dialogs) {
        SCOPED_TRACE(what);
        TFileListTexts texts;
        ReadNextFileList(names, texts);
        run();
        ASSERT_FALSE(texts.empty()) << "the file list did not fill";
        EXPECT_EQ(texts[QStringLiteral("Архив")].at(1), QStringLiteral("Папка"));
        EXPECT_EQ(texts[QStringLiteral("big.xlsx")].at(0), QStringLiteral("2,93 КБ"));
        EXPECT_EQ(texts[QStringLiteral("one.xlsx")].at(0), QStringLiteral("1 байт"));
        EXPECT_EQ(texts[QStringLiteral("three.xlsx")].at(0), QStringLiteral("3 байта"));
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            // The folder's time is set when it is created, so for it only the format is checked.
            EXPECT_TRUE(texts[name].at(2).contains(shortDate)) << texts[name].at(2).toStdString();
            if (name.endsWith(QStringLiteral(".xlsx"))) {
                EXPECT_EQ(texts[name].at(2), QStringLiteral("17.12.2026 16:06"));
            }
            // a file type's own name may hold a Latin word ("Excel"), a size or date none
            EXPECT_FALSE((texts[name].at(0) + texts[name].at(2)).contains(latin))
                << texts[name].join(u'|').toStdString();
        }
    }
}

// A text broken into lines by hand keeps them: the box is as wide as the
// longest line instead of wrapping them again.
TEST_F(FormsTest, MessageBoxesKeepTheirTextsHardLineBreaks) {
    // The text holds hand-made '\r' line breaks, which is why it is split on '\r' below.
    const QString text = NewerUserwareWarning(QStringLiteral("http://support.invalid/"));
    int widest = 0;
    int labelWidth = 0;
    // Runs inside AskYesNo's modal loop; a failed ASSERT there leaves only the lambda, so later
    // EXPECTs catch the missing values.
    QTimer::singleShot(10, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        for (const QString& line : text.split('\r'))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        labelWidth = label->width();
        // The shown text must not keep the raw '\r' characters.
        EXPECT_FALSE(label->text().contains('\r'));
        box->button(QMessageBox::No)->click();
    });
    TQtMessageBoxes boxes;
    boxes.AskYesNo(text);
    EXPECT_GT(widest, 0);
    // The label is at least as wide as the widest hand-made line, so no line wraps again.
    EXPECT_GE(labelWidth, widest);
}

// The four columns share the window's width, also while the list is empty,
// and every event takes one line.
TEST_F(FormsTest, EventsGridColumnsShareTheWidthAndRowsAreOneLineHigh) {
    // Runs once with an empty list and once with one event, as the column widths must hold in
    // both.
    for (const bool withEvents : {false, true}) {
        SCOPED_TRACE(withEvents);
        link_.answer = [withEvents](const TBytes& request) {
            const TBytes events = withEvents ? EventRecord(k2026, 5001, 0) : TBytes{};
            return std::optional<TBytes>(Answer(1, request[1], events));
        };
        TEventsForm form(Context(), "Все регистраторы", RequestedInterval({0, 0, true}), link_.selected, {0});
        form.resize(1000, 400);
        form.show();
        form.ReadFromDevice();
        // Lets the layout and header resizing take effect before widths are measured.
        QApplication::processEvents();
        QTableView* grid = form.Grid();
        const QHeaderView* header = grid->horizontalHeader();
        // Within 1 pixel of rounding the columns fill the viewport exactly.
        EXPECT_NEAR(header->length(), grid->viewport()->width(), 1);
        // Columns 2 and 3 hold the texts and each get at least a quarter of the width.
        EXPECT_GE(header->sectionSize(2), grid->viewport()->width() / 4) << "the texts share the width";
        EXPECT_GE(header->sectionSize(3), grid->viewport()->width() / 4) << "the texts share the width";
        for (int column = 0; column < 4; ++column) {
            const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption))
                << caption.toStdString();
        }
        // At its narrowest the window still shows every caption whole.
        form.resize(form.minimumSizeHint());
        QApplication::processEvents();
        for (int column = 0; column < 4; ++column) {
            const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption))
                << "narrowest: " << caption.toStdString();
        }
        ASSERT_EQ(grid->model()->rowCount(), withEvents ? 1 : 0);
        if (withEvents) {
            // One line of text plus at most 8 pixels of padding.
            EXPECT_LE(grid->rowHeight(0), grid->fontMetrics().height() + 8);
        }
    }
}

}  // namespace
