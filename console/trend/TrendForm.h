// The trend window: a line chart of the last 100 readings of one parameter
// of the controller, refreshed by the tool bar and by auto-poll.
#pragma once

#include "devices/DeviceWindow.h"
#include "trend/TrendLogic.h"

class QChart;

class TTrendForm : public TDeviceWindow {
    Q_OBJECT
public:
    TTrendForm(const TDeviceWindowContext& context, const TSelectedState& state, uint8_t paramId, int64_t firstValue,
               QWidget* parent = nullptr);

    void ReadFromDevice() override;
    bool MayAutoPoll() const override { return true; }

    const TTrendLogic& Logic() const { return logic_; }
    QChart* Chart() const { return chart_; }

private:
    void Redraw();

    TTrendLogic logic_;
    QChart* chart_;
};

// A "Тренды" item: reads the parameter with the link's selected state and
// opens the window only when the read gave a value. 0 opened, 1 not opened.
int ShowTrendForm(QMdiArea& frame, const TDeviceWindowContext& context, uint8_t paramId);
