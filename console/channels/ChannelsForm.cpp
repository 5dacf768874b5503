/*
 * The channel-state window: a read-only table with one row per channel under a station and
 * read-time panel. ShowChannelsForm reads the states before any window exists; on failure it
 * returns 1 and opens nothing, and it returns 0 once the filled window is shown. ReadFromDevice
 * repeats the read later. FillChannels stamps the time, clears the table and appends one row per
 * record in TChannelColumn order.
 */
#include "channels/ChannelsForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order must match the header labels set in the constructor; ccCount gives the model its
// column count.
enum TChannelColumn { ccName, ccClient, ccConnected, ccMinAddress, ccMaxAddress, ccIncoming, ccOutgoing, ccCount };

QStandardItem* NewItem(const QString& text) {
    auto* item = new QStandardItem(text);
    // Not editable, so the grid only displays.
    item->setEditable(false);
    return item;
}

QStandardItem* NewNumberItem(const QString& text) {
    QStandardItem* item = NewItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QStandardItem* NewCheckItem(bool checked) {
    auto* item = NewItem(QString());
    // The mark comes from CheckStateRole while the item stays uncheckable, so the box shows the
    // state but a click does not change it.
    item->setCheckable(false);
    item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    return item;
}

}  // namespace

TChannelsForm::TChannelsForm(const TDeviceWindowContext& context, ILocalClock& clock, const TSelectedState& state,
                             QWidget* parent)
    : TDeviceWindow(context, parent),
      clock_(clock),
      state_(state),
      readTime_(new QLabel),
      model_(new QStandardItemModel(0, ccCount, this)),
      grid_(new QTableView) {
    setWindowTitle(QStringLiteral("Состояние каналов"));

    model_->setHorizontalHeaderLabels({QStringLiteral("Канал"), QStringLiteral("Клиент"), QStringLiteral("Подключён"),
                                       QStringLiteral("Мин. адрес"), QStringLiteral("Макс. адрес"),
                                       QStringLiteral("Входящий трафик"), QStringLiteral("Исходящий трафик")});
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setModel(model_);
    grid_->verticalHeader()->hide();
    // Columns can be reordered and resized by hand; the last one fills the spare width.
    grid_->horizontalHeader()->setSectionsMovable(true);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumSize(720, 200);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewStationTimePanel(state.Station.Name, readTime_));
    layout->addWidget(grid_, 1);
}

QString TChannelsForm::ReadTimeText() const { return readTime_->text(); }

void TChannelsForm::ReadFromDevice() {
    // A failed read leaves the previous rows and time on screen.
    if (const auto states = ReadChannelStates(context_.link, state_, context_.messages))
        FillChannels(*states);
}

void TChannelsForm::FillChannels(const TC65ChannelStates& states) {
    readTime_->setText(DateTimeToText(QDateTimeToDateTime(clock_.Now())));
    // Every old row goes, so a channel the controller no longer reports does not linger.
    model_->removeRows(0, model_->rowCount());
    for (const TChannelRow& row : ChannelRows(states)) {
        model_->appendRow({NewItem(row.Name), NewItem(row.Client), NewCheckItem(row.Connected),
                           NewNumberItem(row.MinAddress), NewNumberItem(row.MaxAddress),
                           NewNumberItem(QString::number(row.IncomingTraffic)),
                           NewNumberItem(QString::number(row.OutgoingTraffic))});
    }
    // Widths follow the new contents once all rows are in.
    grid_->resizeColumnsToContents();
}

int ShowChannelsForm(QMdiArea& frame, const TDeviceWindowContext& context, ILocalClock& clock) {
    const TSelectedState& state = *context.link.GetSelectedState();
    const auto states = ReadChannelStates(context.link, state, context.messages);
    if (!states)
        return 1;
    auto* form = new TChannelsForm(context, clock, state);
    form->FillChannels(*states);
    ShowFixedDeviceWindow(frame, form);
    return 0;
}
