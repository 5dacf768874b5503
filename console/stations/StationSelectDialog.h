// The station selection dialog "Выбор контроллера": the stations of
// "Stanc.db" with their type names, opened on the station chosen last.
#pragma once

#include "MessageBoxes.h"
#include "StationChoice.h"

#include <QDialog>

class QStandardItemModel;
class QTableView;

class TStancSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TStancSelectForm(const TStationList& list, QWidget* parent = nullptr);

    // The row (of the list given) under the cursor; -1 when none.
    int CurrentRow() const;
    QTableView* Grid() const { return grid_; }

private:
    void FitColumns(int margins);

    QTableView* grid_;
    QStandardItemModel* model_;
};

// Shows the dialog; the chosen station, or nothing when cancelled, refused
// by the chooser or when the tables cannot be read ("Ошибка работы с базой
// данных").
std::optional<TStancDescription> SelectStation(TStationChooser& chooser, IMessageBoxes& boxes, QWidget* owner);
