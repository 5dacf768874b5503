#include "widgets/DebugDataSetWindow.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

TDebugDataSetWindow::TDebugDataSetWindow(QAbstractItemModel* model, QWidget* parent)
    : QDialog(parent), grid_(new QTableView(this)) {
    setObjectName(QStringLiteral("Form1"));
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(model);
    // Like a data grid: one line per record, each column as wide as what it
    // shows (measured on the first thousand rows at most); wrapped date-times
    // made every row two lines high.
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().lineSpacing() + 4);
    grid_->resizeColumnsToContents();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    setWindowTitle(QString::number(model->rowCount()));
    resize(508, 276);
}
