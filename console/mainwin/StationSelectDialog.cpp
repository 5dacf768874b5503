/*
 * Shows the station list in a sortable table where one row can be chosen, and maps the chosen row
 * back to its place in the list. The first cell of each row keeps the row's list index under
 * kIdRole, so sorting by any column never loses track of which station a row stands for.
 * SelectStation reads the list, runs the dialog and hands the chosen row to the chooser; an
 * exception while reading or choosing ends in the database error message and no station.
 */
#include "StationSelectDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A role past Qt::UserRole, holding the row's index into list.Stations.
constexpr int kIdRole = Qt::UserRole + 1;

QStandardItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QStandardItem(text);
    item->setTextAlignment(alignment);
    item->setEditable(false);
    return item;
}

QStandardItem* NumberCell(int value, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = Cell(QString(), alignment);
    // An int under the display role sorts as a number, so 10 comes after 9, whereas the text "10"
    // would come before "9".
    item->setData(value, Qt::DisplayRole);  // sorts as a number
    return item;
}

}  // namespace

TStancSelectForm::TStancSelectForm(const TStationList& list, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StancSelectForm"));
    setWindowTitle(QStringLiteral("Выбор контроллера"));
    resize(620, 400);

    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Наименование"), QStringLiteral("Тип"),
                                       QStringLiteral("Сетевой №"), QStringLiteral("Id"), QStringLiteral("Метка")});
    for (size_t i = 0; i < list.Stations.size(); ++i) {
        const TStancRow& s = list.Stations[i];
        auto* label = Cell(QString(), Qt::AlignCenter);
        // The box only shows the label: it is not checkable, so the operator cannot change it.
        label->setCheckable(false);
        label->setData(s.Label ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        // TypeNames is read at the same index as Stations, so it must have at least as many
        // entries.
        QList<QStandardItem*> row{NumberCell(s.Id),
                                  Cell(s.Name),
                                  Cell(list.TypeNames[i]),
                                  NumberCell(s.NetId, Qt::AlignCenter),
                                  NumberCell(s.Num, Qt::AlignCenter),
                                  label};
        row.first()->setData(int(i), kIdRole);
        model_->appendRow(row);
    }

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSortingEnabled(true);
    // The rows are sorted before the initial row is looked up, which is why the loop below finds
    // it by its stored index and not by its position.
    grid_->sortByColumn(0, Qt::AscendingOrder);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(1, 220);
    // When no row holds InitialRow, no current row is set, and CurrentRow gives -1 until the
    // operator picks one.
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->item(row, 0)->data(kIdRole).toInt() == list.InitialRow)
            grid_->setCurrentIndex(model_->index(row, 0));
    }
    // A double click on a row accepts the dialog just as Ok does.
    connect(grid_, &QTableView::doubleClicked, this, &QDialog::accept);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(buttons);
}

int TStancSelectForm::CurrentRow() const {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return -1;
    // The row's index in the list, not its place in the sorted view.
    return model_->item(current.row(), 0)->data(kIdRole).toInt();
}

std::optional<TStancDescription> SelectStation(TStationChooser& chooser, IMessageBoxes& boxes, QWidget* owner) {
    try {
        const TStationList list = ReadStationList(chooser.DatabaseFolder());
        TStancSelectForm dialog(list, owner);
        // Accepting with no current row counts the same as cancelling.
        if (dialog.exec() != QDialog::Accepted || dialog.CurrentRow() < 0)
            return std::nullopt;
        return chooser.Choose(list.Stations[size_t(dialog.CurrentRow())]);
    } catch (const std::exception&) {
        // Shown under the application's name as the title.
        boxes.Show({QCoreApplication::applicationName(), kDatabaseErrorText});
        return std::nullopt;
    }
}
