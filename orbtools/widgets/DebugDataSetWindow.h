// The grid window of ShowDebugDataSet: a 508 x 276 window filled by a grid
// over the host's model, captioned with the model's row count.
#pragma once

#include <QDialog>

class QAbstractItemModel;
class QTableView;

class TDebugDataSetWindow : public QDialog {
public:
    explicit TDebugDataSetWindow(QAbstractItemModel* model, QWidget* parent = nullptr);

    QTableView* Grid() const { return grid_; }

private:
    QTableView* grid_;
};
