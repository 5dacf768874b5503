/*
 * Shows a TEventLog's rows in a sortable table. ReadFromDevice stamps the read time, empties the
 * model, reads through the log and refills the table, then re-applies the header's current sort.
 * Each row's time item remembers its index into the log's rows, so an export can follow whatever
 * order the operator sorted the table into. ShowEventsForm first asks for the interval, then
 * creates the window, maximises it and reads at once.
 */
#include "events/EventsForm.h"

#include "events/TimeIntervalDialog.h"
#include "export/ExportDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Sorting uses this role, not the shown text. Times sort as numbers instead of formatted strings,
// codes sort numerically, and texts sort by their lower-case form.
constexpr int kSortRole = Qt::UserRole;
// This role is set only on the first column's item. It ties a table row back to its index in
// Rows() after any sort.
constexpr int kRowIndexRole = Qt::UserRole + 1;

// The item holds its display text plus a separate sort key, and it cannot be edited.
QStandardItem* NewItem(const QString& text, const QVariant& sortKey) {
    auto* item = new QStandardItem(text);
    item->setData(sortKey, kSortRole);
    item->setEditable(false);
    return item;
}

}  // namespace

TEventsForm::TEventsForm(const TDeviceWindowContext& context, const QString& caption, const TEventInterval& interval,
                         const TSelectedState& state, std::vector<uint8_t> registrators, QWidget* parent)
    : TDeviceWindow(context, parent),
      log_(context.link, context.messages, state, std::move(registrators), interval),
      readTime_(new QLabel),
      model_(new QStandardItemModel(0, 4, this)),
      grid_(new QTableView) {
    setWindowTitle(caption);
    ShowAsReadTimePanel(readTime_);
    auto* top = new QSplitter;
    top->addWidget(NewStationPanel(state.Station.Name));
    top->addWidget(readTime_);
    // The station panel takes the spare width, so the read-time panel stays at its own size.
    top->setStretchFactor(0, 1);

    model_->setHorizontalHeaderLabels({QStringLiteral("Дата и время"), QStringLiteral("Код"),
                                       QStringLiteral("Описание"), QStringLiteral("Информация")});
    // Without this, the model would sort by display text and ignore the keys set by NewItem.
    model_->setSortRole(kSortRole);
    grid_->setModel(model_);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSortingEnabled(true);
    // The starting sort indicator, time descending, matches the log's own newest-first order.
    grid_->sortByColumn(0, Qt::DescendingOrder);
    // One line of text per event; the time and the code take what they need
    // and the two texts share the rest of the width, also while the list is
    // empty.
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get a fixed height of the font's height plus 6 pixels.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setWordWrap(false);
    QHeaderView* columns = grid_->horizontalHeader();
    columns->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(2, QHeaderView::Stretch);
    columns->setSectionResizeMode(3, QHeaderView::Stretch);
    // Narrower, the window would cut the captions of the columns.
    int captions = 2 * grid_->frameWidth() + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column = 0; column < model_->columnCount(); ++column)
        captions += columns->sectionSizeHint(column);
    grid_->setMinimumWidth(captions);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(grid_, 1);

    // The default asker opens the export file dialog. SetFileNameAsker can replace it.
    askFileName_ = [this](uint8_t format, const QString& proposed) {
        return AskExportFileName(this, format, proposed, QStringLiteral("Экспорт событий в файл"));
    };
}

QString TEventsForm::ReadTimeText() const { return readTime_->text(); }

void TEventsForm::ReadFromDevice() {
    const QDateTime now = QDateTime::currentDateTime();
    // The read time is stamped from the local clock before the read starts.
    readTime_->setText(DateTimeToText(QDateTimeToDateTime(now)));
    // Old rows go first, so an aborted read never mixes with the rows of the previous read.
    model_->removeRows(0, model_->rowCount());
    log_.Read();
    FillGrid();
}

void TEventsForm::FillGrid() {
    const auto& rows = log_.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const TEventRow& row = rows[i];
        QStandardItem* timeItem = NewItem(DateTimeToText(row.Time), row.Time);
        // i is the row's index in Rows(), and it survives any later re-sort of the model.
        timeItem->setData(qulonglong(i), kRowIndexRole);
        model_->appendRow({timeItem, NewItem(QString::number(row.Code), qulonglong(row.Code)),
                           NewItem(row.Description, row.Description.toLower()), NewItem(row.Info, row.Info.toLower())});
    }
    // Re-applies the column and direction the header shows, so the operator's last sort choice
    // lasts across reads.
    model_->sort(grid_->horizontalHeader()->sortIndicatorSection(), grid_->horizontalHeader()->sortIndicatorOrder());
}

std::vector<size_t> TEventsForm::ShownOrder() const {
    std::vector<size_t> order;
    for (int row = 0; row < model_->rowCount(); ++row)
        order.push_back(model_->item(row, 0)->data(kRowIndexRole).toULongLong());
    return order;
}

void TEventsForm::ExportToFile(uint8_t format) {
    // An unknown format returns quietly, before any dialog is shown.
    if (ExportExtension(format).isEmpty())
        return;
    const QString path = askFileName_(format, windowTitle());
    // An empty path means the operator cancelled.
    if (path.isEmpty())
        return;
    QString error;
    // The window title is both the proposed file name and the table's title. A failed write is
    // reported through ReportFileFailure.
    if (!WriteExportTable(log_.ExportTable(windowTitle(), ShownOrder()), format, kEventTextLayout, path, error))
        ReportFileFailure(error);
}

int ShowEventsForm(QMdiArea& frame, const TDeviceWindowContext& context, const QString& caption,
                   const std::vector<uint8_t>& registrators, const TIntervalAsker& askInterval) {
    TEventInterval interval = DefaultEventInterval(QDateTime::currentDateTime());
    // A given asker takes the place of the interval dialog. Either one may change the preset
    // interval.
    const bool confirmed = askInterval ? askInterval(interval) : AskTimeInterval(&frame, interval);
    if (!confirmed)
        return 1;
    auto* form =
        new TEventsForm(context, caption, RequestedInterval(interval), *context.link.GetSelectedState(), registrators);
    QMdiSubWindow* child = AddDeviceWindow(frame, form);
    child->showMaximized();
    // The read runs after the window is shown and maximised.
    form->ReadFromDevice();
    return 0;
}
