// The date and time window: the controller's clock beside the computer's.
#pragma once

#include "datetime/DateTimeWindow.h"
#include "devices/DeviceWindow.h"

#include <memory>

class QGroupBox;

class TDateTimeForm : public TDeviceWindow {
    Q_OBJECT
public:
    TDateTimeForm(const TDeviceWindowContext& context, ILocalClock& clock, const TSelectedState& state,
                  const TDeviceDateTime& opened, QWidget* parent = nullptr);

    void ReadFromDevice() override;
    void WriteToDevice() override;
    bool MayAutoPoll() const override { return !logic_.Busy(); }

    TClockTexts ShownTexts() const;

private:
    void ShowDeviceDateTime();

    TDateTimeWindow logic_;
    QGroupBox* deviceBox_;
    QLabel* deviceLabel_;
    QGroupBox* computerBox_;
    QLabel* computerLabel_;
};

// "Дата и время": reads the clock with the link's selected state and opens the
// window only when the read gave a value. 0 opened, 1 not opened.
int ShowDateTimeForm(QMdiArea& frame, const TDeviceWindowContext& context, ILocalClock& clock);
