// The discrete-output window: one of four relay outputs switched to its
// active or inactive state, or to the active state for a time.
#pragma once

#include "devices/DeviceWindow.h"
#include "discrete/DiscretOutputsLogic.h"

class QButtonGroup;
class QLineEdit;
class QMdiArea;
class QToolButton;

class TDiscretOutForm : public TDeviceWindow {
    Q_OBJECT
public:
    TDiscretOutForm(const TDeviceWindowContext& context, const TSelectedState& state, QWidget* parent = nullptr);

    QButtonGroup* OutputChoice() const { return outputs_; }
    QLineEdit* PulseEdit() const { return pulse_; }
    QToolButton* ActiveButton() const { return active_; }
    QToolButton* InactiveButton() const { return inactive_; }
    QToolButton* PulseButton() const { return pulseButton_; }

private:
    uint8_t ChosenOutput() const;
    void PulseClick();

    TDiscretOutputsLogic logic_;
    QButtonGroup* outputs_;
    QLineEdit* pulse_;
    QToolButton* active_;
    QToolButton* inactive_;
    QToolButton* pulseButton_;
};

// "Дискретные выводы": opens the window for the link's selected station; no request.
void ShowDiscretOutForm(QMdiArea& frame, const TDeviceWindowContext& context);
