// The logic of the date and time window: the controller's clock beside the
// computer's, a refresh, and setting the controller's clock from the
// computer's at a whole second.
#pragma once

#include "MessageBoxes.h"
#include "datetime/DeviceClock.h"

#include <functional>

struct TClockTexts {
    QString device;           // the controller's clock
    QString deviceCaption;    // "Устройство", marked on summer time
    QString computer;         // the computer's clock at this moment
    QString computerCaption;  // "Компьютер", marked in daylight time
};

class TDateTimeWindow {
public:
    // opened: the read that let the window open.
    TDateTimeWindow(IControllerLink& link, IMessageBoxes& messages, ILocalClock& clock, const TSelectedState& state,
                    const TDeviceDateTime& opened);

    // A fresh read; the labels and the summer-time flags follow every read
    // that gives a value. True when it did.
    bool Read();
    // Asks for the password, waits for the next whole second and writes it;
    // after the controller's acknowledgement reads the clock again and has
    // the clocks shown before it says so. True when the clock was set.
    bool Write();
    // How the window shows Texts() now.
    void SetShowClocks(std::function<void()> show) { showClocks_ = std::move(show); }

    bool Busy() const { return busy_; }
    const TDeviceDateTime& Device() const { return device_; }
    // Both clocks as they stood at the latest read that gave a value.
    TClockTexts Texts() const;

private:
    void TakeRead(const TDeviceDateTime& read);

    IControllerLink& link_;
    IMessageBoxes& messages_;
    ILocalClock& clock_;
    TSelectedState state_;
    TDeviceDateTime device_;
    // The computer's clock at the moment of the device read: read later (after
    // a box the operator held open) it would show an offset that is not there.
    QDateTime computer_;
    bool computerDaylight_ = false;
    std::function<void()> showClocks_;
    bool busy_ = false;
};
