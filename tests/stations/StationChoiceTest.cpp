// The station choice over the station tables: the chooser's checks of the
// station's type and configurator, and the dialog over it.
#include "MainWinTestSupport.h"
#include "TraceCapture.h"

#include "stations/StationSelectDialog.h"

#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test gets freshly written sample tables, and Chooser builds a chooser over the data folder
// and program folder that reports through the shared boxes.
class StationChoice : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        folder.WriteSampleTables();
    }
    TStationChooser Chooser() { return TStationChooser(folder.Data(), folder.Path(), boxes); }
    TProgramFolder folder;
    TScriptedMessageBoxes boxes;
};

// Station 3 is of type 10, whose program "desktc65" is accepted without a file in the folder;
// after Find, station 3 carries the only Label of the stations table.
TEST_F(StationChoice, OwnTypeNeedsNoProgramFileAndIsMarkedAlone) {
    TStationChooser chooser = Chooser();
    const auto station = chooser.Find(3);
    ASSERT_TRUE(station.has_value());
    EXPECT_EQ(station->Id, 3);
    EXPECT_EQ(station->Num, 103);
    EXPECT_EQ(station->NetId, 3);
    EXPECT_EQ(station->Typ, 10);
    EXPECT_EQ(station->Name, "Подстанция Северная");
    EXPECT_EQ(station->Program, "desktc65");
    EXPECT_TRUE(boxes.Shown().empty());
    int marked = 0;
    for (const TStancRow& row : ReadStations(folder.Data())) {
        marked += row.Label;
        EXPECT_EQ(row.Label, row.Id == 3);
    }
    EXPECT_EQ(marked, 1);
}

// Station 2's type names a program that does not exist yet, so Find shows the no-configurator box
// once and returns nothing; once that file is written, the same chooser finds it.
TEST_F(StationChoice, OtherTypeNeedsItsConfigurator) {
    TStationChooser chooser = Chooser();
    EXPECT_FALSE(chooser.Find(2).has_value());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, kNoConfiguratorText);
    EXPECT_TRUE(ReadStations(folder.Data())[0].Label);  // the mark stays where it was

    folder.WriteProgram("other/tc3conf", "#!/bin/sh\n");
    const auto station = chooser.Find(2);
    ASSERT_TRUE(station.has_value());
    EXPECT_EQ(station->Program, "other/tc3conf");
}

// An unknown id and a row whose type 77 is not in the types table both give nothing, and neither
// shows a box.
TEST_F(StationChoice, UnknownIdOrTypeChoosesNothing) {
    TStationChooser chooser = Chooser();
    EXPECT_FALSE(chooser.Find(42).has_value());
    TStancRow orphan{9, 0, 9, "x", 77};
    EXPECT_FALSE(chooser.Choose(orphan).has_value());
    EXPECT_TRUE(boxes.Shown().empty());
}

// Find(3) marks station 3 first; the zero-time shot runs inside the modal loop, checks that the
// dialog opened on row 2, picks row 0 and accepts, so station 1 is returned and now holds the
// mark.
TEST_F(StationChoice, DialogOpensOnTheStationChosenLastAndReturnsTheChoice) {
    TStationChooser chooser = Chooser();
    ASSERT_TRUE(chooser.Find(3).has_value());
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TStancSelectForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->CurrentRow(), 2);
        EXPECT_EQ(dialog->Grid()->model()->data(dialog->Grid()->model()->index(1, 2)).toString(),
                  "Счётчик электроэнергии");
        dialog->Grid()->selectRow(0);
        dialog->accept();
    });
    const auto station = SelectStation(chooser, boxes, nullptr);
    ASSERT_TRUE(station.has_value());
    EXPECT_EQ(station->Id, 1);
    EXPECT_TRUE(ReadStations(folder.Data())[0].Label);
}

// Every column is whole when the dialog opens: none behind the scroll bar,
// no type name wrapped and cut.
TEST_F(StationChoice, DialogShowsEveryColumnWhole) {
    TStancSelectForm dialog(ReadStationList(folder.Data()));
    dialog.show();
    QApplication::processEvents();
    QTableView* grid = dialog.Grid();
    const QAbstractItemView* view = grid;  // the table's own size hints, public here
    EXPECT_FALSE(grid->wordWrap());
    // The whole header fits in the viewport, so no column needs the horizontal scroll bar.
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        SCOPED_TRACE(column);
        EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column), grid->viewport()->width());
        // Each column is at least as wide as both its content's hint and its header's hint, so
        // neither cells nor titles are cut.
        EXPECT_GE(grid->columnWidth(column), view->sizeHintForColumn(column));
        EXPECT_GE(grid->columnWidth(column), grid->horizontalHeader()->sectionSizeHint(column));
    }
}

TEST_F(StationChoice, DialogOverMissingTablesReportsTheDatabase) {
    // The data folder does not exist; opening the dialog must fail with a single error box
    // carrying the error caption, the database text and the error icon, and the trace must name
    // that folder.
    TStationChooser chooser(folder.Path() + "/nowhere", folder.Path(), boxes);
    TTraceCapture trace;
    EXPECT_FALSE(SelectStation(chooser, boxes, nullptr).has_value());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0], (TMessageBoxRequest{kErrorCaption, kDatabaseErrorText, TMessageIcon::Error}));
    EXPECT_TRUE(trace.Says(QStringLiteral("desk.console"), folder.Path() + "/nowhere")) << "the table's reason";
}

}  // namespace
