#include "widgets/DebugDataSetWindow.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QVBoxLayout>

TDebugDataSetWindow::TDebugDataSetWindow(QAbstractItemModel* model, QWidget* parent)
    : QDialog(parent), grid_(new QTableView(this)) {
    setObjectName(QStringLiteral("Form1"));
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    setWindowTitle(QString::number(model->rowCount()));
    resize(508, 276);
}
