// The channel window: the controller's data channels with their client
// protocol, connection, address range and traffic, and the time of the
// last read.
#pragma once

#include "channels/ChannelStates.h"
#include "datetime/DeviceClock.h"
#include "devices/DeviceWindow.h"

class QStandardItemModel;
class QTableView;

class TChannelsForm : public TDeviceWindow {
    Q_OBJECT
public:
    TChannelsForm(const TDeviceWindowContext& context, ILocalClock& clock, const TSelectedState& state,
                  QWidget* parent = nullptr);

    void ReadFromDevice() override;
    bool MayAutoPoll() const override { return true; }

    // Rebuilds the grid from a read and stamps the read time.
    void FillChannels(const TC65ChannelStates& states);

    QTableView* Grid() const { return grid_; }
    QString ReadTimeText() const;

private:
    ILocalClock& clock_;
    TSelectedState state_;
    QLabel* readTime_;
    QStandardItemModel* model_;
    QTableView* grid_;
};

// "Состояние каналов": reads the channels with the link's selected state and
// opens the window only when the read succeeded. 0 opened, 1 not opened.
int ShowChannelsForm(QMdiArea& frame, const TDeviceWindowContext& context, ILocalClock& clock);
