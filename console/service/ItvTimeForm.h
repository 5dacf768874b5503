// The time-source window: read once when opened, not refreshed.
#pragma once

#include "devices/DeviceWindow.h"
#include "service/ItvTime.h"

class TItvTimeForm : public TDeviceWindow {
    Q_OBJECT
public:
    TItvTimeForm(const TDeviceWindowContext& context, const TSelectedState& state, const TItvTimes& times,
                 QWidget* parent = nullptr);

    QString ItvText() const;
    QString DeviceText() const;

private:
    QLabel* itv_;
    QLabel* device_;
};

// "Дата и время на ИТВ": reads both times with the link's selected state;
// without both, says so and opens nothing. 0 opened, 1 not opened.
int ShowItvTimeForm(QMdiArea& frame, const TDeviceWindowContext& context);
