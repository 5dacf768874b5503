// The schedule window's widgets over the model, offscreen: what the grids,
// menus, fields and buttons do, and that the window's controls never lie
// over one another.
#include "FakeLink.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetApplication.h"
#include "YearChart.h"
#include "lighting/AsunoSheduleForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Looks the child up by object name at any depth; a missing child records a failure naming it and
// comes back null.
template <typename T>
T* Child(QObject* form, const char* name) {
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Base classes are built before members, so TApplicationFirst is up before the QMdiArea and the
// other members are made.
struct WindowFixture : ::testing::Test, TApplicationFirst {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    QMdiArea frame;
    TAsunoSheduleForm* form = nullptr;

    // The station name is set before the form opens, and OpensEmptyOnJanuary expects the form's
    // label to show it.
    void SetUp() override {
        link.selected.Station.Name = QStringLiteral("Опора 17");
        frame.resize(1000, 700);
        frame.show();
        form = ShowAsunoSheduleForm(frame, {link, boxes}, [] { return 2024; });
    }
    QTableWidget* DayGrid() { return Child<QTableWidget>(form, "dxTreeList1"); }
    QTableWidget* Corrections() { return Child<QTableWidget>(form, "dxTreeList2"); }
    // Gathers the text of every message box shown so far, in order.
    QStringList Texts() const {
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes.Shown())
            texts << box.Text;
        return texts;
    }
    // Fires a menu action found by object name, as choosing it from the menu would.
    void Trigger(QMenu* menu, const char* name) { Child<QAction>(menu, name)->trigger(); }
};

TEST_F(WindowFixture, OpensEmptyOnJanuary) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Расписание АСУ НО"));
    EXPECT_EQ(Child<QLabel>(form, "panStationName")->text(), QStringLiteral("Опора 17"));
    EXPECT_FALSE(form->MayAutoPoll());

    QTableWidget* grid = DayGrid();
    ASSERT_EQ(grid->rowCount(), 8);
    ASSERT_EQ(grid->columnCount(), 31);
    EXPECT_EQ(grid->horizontalHeaderItem(30)->text(), "31");
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 31; ++c)
            EXPECT_TRUE(grid->item(r, c)->text().isEmpty());
    }
    EXPECT_EQ(Child<QComboBox>(form, "ComboBox1")->currentText(), QStringLiteral("Январь"));
    EXPECT_EQ(Child<QComboBox>(form, "ComboBox2")->currentText(), QStringLiteral("Город"));
    EXPECT_EQ(Corrections()->rowCount(), 20);
    EXPECT_EQ(Corrections()->horizontalHeaderItem(2)->text(), QStringLiteral("Поправка"));
    EXPECT_EQ(Child<QLabel>(form, "Label6")->text(), "00:00");
    // Label15 and Label53 show the table's colours for all three contactors at level 0 and at
    // level 3.
    EXPECT_EQ(Child<QLabel>(form, "Label15")->palette().color(QPalette::Window), QColor(250, 60, 100));
    EXPECT_EQ(Child<QLabel>(form, "Label53")->palette().color(QPalette::Window), QColor(190, 0, 40));
}

TEST_F(WindowFixture, OnlyReadAndWriteAreOffered) {
    form->ExportToFile(efText);
    form->Print();
    form->Preview();
    // Each of the three operations shows the same message once.
    EXPECT_EQ(Texts(), QStringList(3, QStringLiteral("Форма не поддерживает данную операцию.")));
}

TEST_F(WindowFixture, YearButtonFillsTheMonthGridAsTheModelSays) {
    // A non-number in the longitude field still lets the year be made, with one message shown and
    // the field rewritten to 37.
    Child<QLineEdit>(form, "Edit2")->setText(QStringLiteral("x"));
    Child<QPushButton>(form, "SpeedButton2")->click();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Значение должно быть целым числом. Повторите ввод.")});
    EXPECT_EQ(Child<QLineEdit>(form, "Edit2")->text(), "37");

    // Index 2 is March and column 20 is 21 March. Its points match the generator's base case, and
    // 19:04 takes the all-on colour at level 0.
    Child<QComboBox>(form, "ComboBox1")->setCurrentIndex(2);
    QTableWidget* grid = DayGrid();
    const TAsunoScheduleModel& model = form->Model();
    ASSERT_EQ(model.ShownMonth(), 2);
    EXPECT_EQ(grid->item(0, 20)->text(), "06:15");
    EXPECT_EQ(grid->item(1, 20)->text(), "19:04");
    EXPECT_EQ(grid->item(1, 20)->background().color(), QColor(250, 60, 100));
    // Every cell must carry the model's text; table cells take the model's colour and button-face
    // cells the form's button brush.
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 31; ++c) {
            EXPECT_EQ(grid->item(r, c)->text(), model.CellText(r, c)) << r << "," << c;
            const TCellLook look = model.CellLook(r, c);
            if (look.Kind == TCellLook::Table) {
                const TRgb& rgb = look.Colour;
                EXPECT_EQ(grid->item(r, c)->background().color(), QColor(rgb.Red, rgb.Green, rgb.Blue));
            } else if (look.Kind == TCellLook::ButtonFace) {
                EXPECT_EQ(grid->item(r, c)->background(), form->palette().button());
            }
        }
    }
}

TEST_F(WindowFixture, TypingIntoTheDayGridAndThePointMenu) {
    QTableWidget* grid = DayGrid();
    // The current cell is row 0 of 5 January, which the point menu and labels below act on.
    grid->setCurrentCell(0, 4);
    grid->item(0, 4)->setText(QStringLiteral("18:30"));
    // The seconds are dropped and the hour is padded to 06:00. 25:00 is refused with one error
    // box, and its text is cleared.
    grid->item(1, 4)->setText(QStringLiteral("6:00:30"));
    grid->item(2, 4)->setText(QStringLiteral("25:00"));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("06:00"));
    EXPECT_EQ(grid->item(2, 4)->text(), QString()) << "the refused text goes away";
    ASSERT_EQ(Texts().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].Icon, TMessageIcon::Error);

    Trigger(form->PointMenu(), "N31");  // (КМ1)_(КМ2)_(       )
    Trigger(form->PointMenu(), "N22");  // Уровень 2
    // The cell takes the table's colour for two contactors at level 2.
    EXPECT_EQ(grid->item(0, 4)->background().color(), QColor(210, 60, 30));
    EXPECT_EQ(Child<QLabel>(form, "Label17")->text(), QStringLiteral("с  18:30 ,  Январь  5"));
    EXPECT_EQ(Child<QLabel>(form, "Label11")->palette().color(QPalette::Window), QColor(240, 160, 150));
    EXPECT_EQ(Child<QLabel>(form, "Label13")->palette().color(QPalette::Window), QColor(130, 190, 100));
    EXPECT_EQ(Child<QLabel>(form, "Label44")->text(), QStringLiteral("Диммирование: 2  "));

    // Edit5 holds the correction, which the menu item stores as -7 for the current point in the
    // first corrections row.
    Child<QLineEdit>(form, "Edit5")->setText(QStringLiteral("7"));
    Trigger(form->PointMenu(), "N5");  // " -  Поправка"
    EXPECT_EQ(Corrections()->item(0, 0)->text(), QStringLiteral("Январь 5"));
    EXPECT_EQ(Corrections()->item(0, 1)->text(), QStringLiteral("18:30"));
    EXPECT_EQ(Corrections()->item(0, 2)->text(), QStringLiteral("-7"));
    // 300 is refused and the stored -7 shows again, while 12 reaches the model's correction list;
    // the empty second row cannot be edited.
    Corrections()->item(0, 2)->setText(QStringLiteral("300"));
    EXPECT_EQ(Corrections()->item(0, 2)->text(), QStringLiteral("-7")) << "refused, the stored value shows";
    Corrections()->item(0, 2)->setText(QStringLiteral("12"));
    EXPECT_EQ(form->Model().CorrectionList().Items(0).Correction, 12);
    EXPECT_FALSE(Corrections()->item(1, 2)->flags() & Qt::ItemIsEditable);

    Trigger(form->PointMenu(), "N9");  // Удалить запись
    // Removing the 18:30 point moves 06:00 up to row 0 and leaves row 1 empty.
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("06:00"));
    EXPECT_EQ(grid->item(1, 4)->text(), QString());
}

TEST_F(WindowFixture, TrackBarsSnapAndTheDimmerLevelIsChecked) {
    auto* bar1 = Child<QSlider>(form, "TrackBar1");
    // 11 is one step from KM1On at 12, so the bar snaps onto it and the pair stays inactive. At 10
    // it shows 23:00 and its partner KM1On turns active.
    bar1->setValue(11);
    EXPECT_EQ(bar1->value(), 12);
    EXPECT_EQ(form->Model().EconomyEvents()[KM1Off].Active, 0);
    bar1->setValue(10);
    EXPECT_EQ(Child<QLabel>(form, "Label6")->text(), "23:00");
    EXPECT_EQ(form->Model().EconomyEvents()[KM1On].Active, 1);

    auto* level = Child<QLineEdit>(form, "Edit7");
    // Two clicks raise the level from 0 to 2, which the next move of the dimmer start stores.
    Child<QToolButton>(form, "Edit7Up")->click();
    Child<QToolButton>(form, "Edit7Up")->click();
    EXPECT_EQ(level->text(), "2");
    Child<QSlider>(form, "TrackBar7")->setValue(8);
    EXPECT_EQ(form->Model().EconomyEvents()[DimmerStart].Level, 2);
    // A level that is not a number gives one message: the bar still moves, but the event keeps
    // level 2.
    level->setText(QStringLiteral("два"));
    Child<QSlider>(form, "TrackBar7")->setValue(6);
    EXPECT_EQ(form->Model().EconomyEvents()[DimmerStart].Level, 2) << "keeps its level";
    EXPECT_EQ(form->Model().EconomyEvents()[DimmerStart].Position, 6);
    EXPECT_EQ(Texts().size(), 1);
}

TEST_F(WindowFixture, ThePlaceListSetsTheZoneAndATypedLineTheFormula) {
    auto* places = Child<QComboBox>(form, "ComboBox2");
    // The trailing space belongs to the entry's text; choosing the entry fills latitude, longitude
    // and zone.
    const int novosibirsk = places->findText(QStringLiteral("НОВОСИБИРСК 55 82 "));
    ASSERT_GE(novosibirsk, 0);
    places->setCurrentIndex(novosibirsk);
    emit places->activated(novosibirsk);
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), "55");
    EXPECT_EQ(Child<QLineEdit>(form, "Edit2")->text(), "82");
    EXPECT_EQ(Child<QLineEdit>(form, "Edit3")->text(), "7");

    // A typed line sets the zone by the form's own rule, here 6 rather than the list's 7. A faulty
    // typed line changes no field and shows the test's only message.
    emit places->lineEdit()->textEdited(QStringLiteral("НОВОСИБИРСК 55 82"));
    EXPECT_EQ(Child<QLineEdit>(form, "Edit3")->text(), "6");
    emit places->lineEdit()->textEdited(QStringLiteral("Город 5x"));
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), "55");
    EXPECT_EQ(Texts().size(), 1);
}

TEST_F(WindowFixture, TheChartButtonDrawsTheYearAndItsTotals) {
    Child<QPushButton>(form, "SpeedButton7")->click();
    // Non-breaking spaces become plain ones and zero-width spaces are removed, so the texts
    // compare with plain strings.
    const auto read = [](QString text) { return text.replace(QChar::Nbsp, QLatin1Char(' ')).remove(QChar(0x200B)); };
    EXPECT_EQ(read(Child<QLabel>(form, "Label1")->text()), QStringLiteral("Время работы : "));
    EXPECT_EQ(read(Child<QLabel>(form, "Label43")->text()),
              QStringLiteral("Всего : 0ч. 0м. | Эквивалентно 100% нагрузке : 0ч. 0м."));
    const QImage image = Child<QLabel>(form, "Image1")->pixmap().toImage();
    // The chart is 380 by 305, and the pixel near its corner takes the colour for no contactors at
    // level 0.
    ASSERT_EQ(image.size(), QSize(380, 305));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(130, 190, 100));
}

// The total and its full-load equivalent share a line where the label has
// room, else each takes a line of its own: the bar between them never ends
// or starts a line, and no line breaks inside a time such as "4039ч. 40м.".
TEST_F(WindowFixture, TheTotalBreaksOnlyBetweenItsParts) {
    const auto read = [](QString text) { return text.replace(QChar::Nbsp, QLatin1Char(' ')); };
    // The first pass reads the totals of the empty year and the second those after the year
    // button, so both short and long times are checked.
    for (const bool generated : {false, true}) {
        SCOPED_TRACE(generated);
        if (generated)
            Child<QPushButton>(form, "SpeedButton2")->click();  // "Расписание на год"
        Child<QPushButton>(form, "SpeedButton7")->click();
        const QLabel* label = Child<QLabel>(form, "Label43");
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            SCOPED_TRACE(read(line).toStdString());
            EXPECT_FALSE(line.contains(QLatin1Char(' ')));  // the label wraps at none
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width());
            EXPECT_FALSE(line.startsWith(QLatin1Char('|')) || line.endsWith(QLatin1Char('|')));
        }
        const TYearTotals totals = YearTotals(form->Model().DayList());
        // Joining the lines with " | " must give back TotalTimeText exactly, so a line break only
        // ever replaces that separator.
        EXPECT_EQ(read(lines.join(QStringLiteral(" | "))), TotalTimeText(totals));
    }
}

TEST_F(WindowFixture, WriteDaysRewritesACountOutOfRange) {
    // Every request gets the same two-byte answer.
    link.answer = [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{7, 2}; };
    auto* count = Child<QLineEdit>(form, "Edit6");
    count->setText(QStringLiteral("40"));
    Child<QPushButton>(form, "SpeedButton6")->click();
    // 40 is past 31, so it is rewritten and nothing is sent; after one step down, the count of 30
    // gives 30 requests.
    EXPECT_EQ(count->text(), "31");
    EXPECT_TRUE(link.requests.empty());
    Child<QToolButton>(form, "Edit6Down")->click();
    Child<QPushButton>(form, "SpeedButton6")->click();
    EXPECT_EQ(link.requests.size(), 30u);
}

// No control of the window lies over another, at the content's minimum size
// and inside a small frame that has to scroll it.
TEST_F(WindowFixture, ControlsNeverOverlap) {
    // The form's parent, its subwindow, shrinks below the content's minimum size, and
    // processEvents lets the layout take effect before anything is measured.
    form->parentWidget()->resize(500, 300);
    QApplication::processEvents();
    auto* content = Child<QWidget>(form, "Content");
    EXPECT_GE(content->width(), content->minimumWidth());
    EXPECT_GE(content->height(), content->minimumHeight());
    EXPECT_GT(content->minimumWidth(), 900);
    // Room for the frame and a scroll bar in the main window on a 1024 x 768 screen.
    EXPECT_LE(content->minimumWidth(), 990);

    std::vector<QWidget*> controls;
    // Only labels, buttons, line edits, combo boxes, sliders and tables count. The widget inside a
    // combo box and any widget whose parent sits directly in a scroll area are left out, since
    // they lie within another control.
    for (QWidget* w : content->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w) ||
                             qobject_cast<QTableWidget*>(w);
        if (control && w->isVisibleTo(content) && w->parentWidget() && !qobject_cast<QComboBox*>(w->parentWidget()) &&
            !qobject_cast<QAbstractScrollArea*>(w->parentWidget()->parentWidget()))
            controls.push_back(w);
    }
    // More than 80 controls shows that the filter has not emptied the check.
    ASSERT_GT(controls.size(), 80u);
    for (size_t i = 0; i < controls.size(); ++i) {
        // Rectangles are mapped into the content's coordinates, and a control is never compared
        // with one it contains.
        const QRect a(controls[i]->mapTo(content, QPoint(0, 0)), controls[i]->size());
        for (size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            const QRect b(controls[j]->mapTo(content, QPoint(0, 0)), controls[j]->size());
            EXPECT_FALSE(a.intersects(b))
                << controls[i]->objectName().toStdString() << " over " << controls[j]->objectName().toStdString();
        }
    }
}

TEST(ScheduleWindow, EachOpeningIsAnIndependentWindow) {
    // App() brings the application up, since this test has no fixture.
    App();
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    QMdiArea area;
    TAsunoSheduleForm* first = ShowAsunoSheduleForm(area, {link, boxes}, [] { return 2024; });
    TAsunoSheduleForm* second = ShowAsunoSheduleForm(area, {link, boxes}, [] { return 2024; });
    EXPECT_EQ(area.subWindowList().size(), 2);
    // Generating in the first window fills 1 January only in its own model, so the two windows
    // share no schedule.
    Child<QPushButton>(first, "SpeedButton2")->click();
    EXPECT_GT(first->Model().DayList().Items(0).Count(), 0);
    EXPECT_EQ(second->Model().DayList().Items(0).Count(), 0);
}

}  // namespace
