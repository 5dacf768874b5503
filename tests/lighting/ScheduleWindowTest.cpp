#include "AsunoSheduleForm.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include "WidgetApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

template <typename T>
T* Child(QWidget* form, const char* name) {
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

struct WindowFixture : ::testing::Test {
    QStringList messages;
    TSelectedState station;
    std::unique_ptr<TAsunoSheduleForm> form;

    void SetUp() override {
        App();
        station.Station.Name = QString::fromUtf8("Опора 17");
        form.reset(ShowAsunoSheduleForm(nullptr, nullptr, station,
                                        {[] { return 2024; }, [this](const QString& text) { messages << text; }}));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
};

TEST_F(WindowFixture, OpensEmptyOnJanuary) {
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Расписание АСУ НО"));
    EXPECT_EQ(Child<QLabel>(form.get(), "panStationName")->text(), station.Station.Name);
    EXPECT_FALSE(form->MayAutoPoll());

    auto* grid = Child<QTableWidget>(form.get(), "dxTreeList1");
    ASSERT_EQ(grid->rowCount(), 8);
    ASSERT_EQ(grid->columnCount(), 31);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "1");
    EXPECT_EQ(grid->horizontalHeaderItem(30)->text(), "31");
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 31; ++c)
            EXPECT_TRUE(grid->item(r, c)->text().isEmpty());
    }
    EXPECT_EQ(Child<QComboBox>(form.get(), "ComboBox1")->currentText(), QString::fromUtf8("Январь"));

    auto* corrections = Child<QTableWidget>(form.get(), "dxTreeList2");
    EXPECT_EQ(corrections->rowCount(), 20);
    EXPECT_EQ(corrections->columnCount(), 3);
    EXPECT_EQ(corrections->horizontalHeaderItem(2)->text(), QString::fromUtf8("Поправка"));

    EXPECT_EQ(Child<QLabel>(form.get(), "Label6")->text(), "00:00");
    EXPECT_EQ(Child<QLabel>(form.get(), "Label15")->palette().color(QPalette::Window), QColor(250, 60, 100));
    EXPECT_EQ(Child<QLabel>(form.get(), "Label53")->palette().color(QPalette::Window), QColor(190, 0, 40));
}

TEST_F(WindowFixture, YearButtonFillsTheMonthGridAsTheModelSays) {
    Child<QLineEdit>(form.get(), "Edit2")->setText(QStringLiteral("x"));
    Child<QPushButton>(form.get(), "SpeedButton2")->click();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(Child<QLineEdit>(form.get(), "Edit2")->text(), "37");

    Child<QComboBox>(form.get(), "ComboBox1")->setCurrentIndex(2);
    auto* grid = Child<QTableWidget>(form.get(), "dxTreeList1");
    const TAsunoScheduleModel& model = form->Model();
    ASSERT_EQ(model.ShownMonth(), 2);
    EXPECT_EQ(grid->item(0, 20)->text(), "06:15");
    EXPECT_EQ(grid->item(1, 20)->text(), "19:04");
    EXPECT_EQ(grid->item(1, 20)->background().color(), QColor(250, 60, 100));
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

TEST_F(WindowFixture, TrackBarsSnapAndShowTheirTimes) {
    auto* bar1 = Child<QSlider>(form.get(), "TrackBar1");
    bar1->setValue(11);
    EXPECT_EQ(bar1->value(), 12);
    EXPECT_EQ(form->Model().EconomyEvents()[KM1Off].Active, 0);
    bar1->setValue(10);
    EXPECT_EQ(bar1->value(), 10);
    EXPECT_EQ(Child<QLabel>(form.get(), "Label6")->text(), "23:00");
    EXPECT_EQ(form->Model().EconomyEvents()[KM1On].Active, 1);
}

TEST(ScheduleWindow, EachOpeningIsAnIndependentWindow) {
    App();
    QMdiArea area;
    TSelectedState station;
    TAsunoSheduleForm* first = ShowAsunoSheduleForm(&area, nullptr, station, {[] { return 2024; }, {}});
    TAsunoSheduleForm* second = ShowAsunoSheduleForm(&area, nullptr, station, {[] { return 2024; }, {}});
    EXPECT_EQ(area.subWindowList().size(), 2);
    Child<QPushButton>(first, "SpeedButton2")->click();
    EXPECT_GT(first->Model().DayList().Items(0).Count(), 0);
    EXPECT_EQ(second->Model().DayList().Items(0).Count(), 0);
}

}  // namespace
