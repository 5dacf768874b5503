// The discrete-input window: the ten inputs as coloured indicators, green
// while closed and red while open, with the time of the last read.
#pragma once

#include "devices/DeviceWindow.h"
#include "discrete/DiscretInputsLogic.h"

#include <array>

class TDiscretsForm : public TDeviceWindow {
    Q_OBJECT
public:
    TDiscretsForm(const TDeviceWindowContext& context, ILocalClock& clock, const TSelectedState& state, uint32_t opened,
                  QWidget* parent = nullptr);

    void ReadFromDevice() override;
    bool MayAutoPoll() const override { return true; }

    QLabel* Indicator(int input) const { return indicators_.at(size_t(input)); }
    QString ReadTimeText() const;

private:
    void ShowInputs();

    TDiscretInputsLogic logic_;
    QLabel* readTime_;
    std::array<QLabel*, kDiscretInputCount> indicators_{};
};

// "Дискретные вводы": reads the inputs with the link's selected state and
// opens the window only when the read gave a word. 0 opened, 1 not opened.
int ShowDiscretsForm(QMdiArea& frame, const TDeviceWindowContext& context, ILocalClock& clock);

// The colours of an input's indicator: closed, open.
inline const QColor kInputClosedColour(0, 128, 0);
inline const QColor kInputOpenColour(255, 0, 0);
