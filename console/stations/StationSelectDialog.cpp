/*
 * Lists the stations in a sortable, read-only table and reports which list entry the operator
 * picked. Each row's first cell carries that station's index in TStationList, so sorting the view
 * never loses the link back to the list. SelectStation reads the list, runs the dialog and hands
 * the picked row to the chooser; any exception from reading, building or choosing ends in the
 * database error box.
 */
#include "StationSelectDialog.h"

#include "devices/ConsoleTrace.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the row's index into TStationList::Stations, not the station's Id.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kNameColumn = 1;
constexpr int kDialogWidth = 620;
constexpr int kDialogHeight = 400;
// What the dialog leaves of the screen's width for the window frame.
constexpr int kScreenMargin = 40;

QStandardItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QStandardItem(text);
    item->setTextAlignment(alignment);
    item->setEditable(false);
    return item;
}

QStandardItem* NumberCell(int value, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = Cell(QString(), alignment);
    // Stored as an int, not text, so sorting puts 9 before 10.
    item->setData(value, Qt::DisplayRole);  // sorts as a number
    return item;
}

}  // namespace

TStancSelectForm::TStancSelectForm(const TStationList& list, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StancSelectForm"));
    setWindowTitle(QStringLiteral("Выбор контроллера"));

    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Наименование"), QStringLiteral("Тип"),
                                       QStringLiteral("Сетевой №"), QStringLiteral("Id"), QStringLiteral("Метка")});
    for (size_t i = 0; i < list.Stations.size(); ++i) {
        const TStancRow& s = list.Stations[i];
        // Not checkable, so the mark from the table is shown and the operator cannot toggle it.
        auto* label = Cell(QString(), Qt::AlignCenter);
        label->setCheckable(false);
        label->setData(s.Label ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        QList<QStandardItem*> row{NumberCell(s.Id),
                                  Cell(s.Name),
                                  Cell(list.TypeNames[i]),
                                  NumberCell(s.NetId, Qt::AlignCenter),
                                  NumberCell(s.Num, Qt::AlignCenter),
                                  label};
        // The list index, not s.Id, so CurrentRow can find the list entry after sorting.
        row.first()->setData(int(i), kIdRole);
        model_->appendRow(row);
    }

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSortingEnabled(true);
    grid_->sortByColumn(0, Qt::AscendingOrder);
    grid_->verticalHeader()->hide();
    // A type name is one line, elided at worst, never wrapped into a cut
    // second line.
    grid_->setWordWrap(false);
    grid_->resizeColumnsToContents();
    for (int row = 0; row < model_->rowCount(); ++row) {
        // Compared with the stored list index, so the marked station becomes current wherever
        // sorting put it.
        if (model_->item(row, 0)->data(kIdRole).toInt() == list.InitialRow)
            grid_->setCurrentIndex(model_->index(row, 0));
    }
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
    FitColumns(layout->contentsMargins().left() + layout->contentsMargins().right());
}

void TStancSelectForm::FitColumns(int margins) {
    // Every column whole, the vertical scroll bar beside the last: the
    // dialog as wide as that, within the screen. The names take what is
    // left, so on a narrow screen they give way, and a wider dialog widens
    // them rather than the check marks.
    const int chrome =
        grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_) + 2 * grid_->frameWidth() + margins;
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without a screen, the room is kDialogWidth minus the margin; a screen 1920 pixels wide
    // leaves 1880.
    const int room = (screen ? screen->availableGeometry().width() : kDialogWidth) - kScreenMargin;
    const int wanted = grid_->horizontalHeader()->length() + chrome;
    // Stretch is set after measuring, so the names column's content width counts in wanted, and
    // the names then take up any extra or missing width.
    grid_->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    // Never narrower than kDialogWidth; e.g. wanted 900 with room 1880 gives 900, while with room
    // 580 it gives 620.
    resize(std::clamp(wanted, kDialogWidth, std::max(room, kDialogWidth)), kDialogHeight);
}

int TStancSelectForm::CurrentRow() const {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return -1;
    // Maps the view row back to the list index through the first cell; -1 when nothing is current.
    return model_->item(current.row(), 0)->data(kIdRole).toInt();
}

std::optional<TStancDescription> SelectStation(TStationChooser& chooser, IMessageBoxes& boxes, QWidget* owner) {
    try {
        const TStationList list = ReadStationList(chooser.DatabaseFolder());
        TStancSelectForm dialog(list, owner);
        // Cancel, a closed window or no current row returns nothing, and the mark is left as it
        // was.
        if (dialog.exec() != QDialog::Accepted || dialog.CurrentRow() < 0)
            return std::nullopt;
        // list.Stations is indexed by the stored list index, not by the view row.
        return chooser.Choose(list.Stations[size_t(dialog.CurrentRow())]);
    } catch (const std::exception& error) {
        qCDebug(lcDeskConsole) << "stations not read:" << error.what();
        boxes.ShowError(kDatabaseErrorText);
        return std::nullopt;
    }
}
