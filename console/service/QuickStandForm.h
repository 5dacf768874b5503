// The quick-stand window: a grid of eight COM ports by thirty positions,
// one button per position writing that position's address set.
#pragma once

#include "devices/DeviceWindow.h"
#include "service/QuickStandLogic.h"

class QMdiArea;
class QToolButton;

class TQuickStandForm : public TDeviceWindow {
    Q_OBJECT
public:
    TQuickStandForm(const TDeviceWindowContext& context, const TSelectedState& state, QWidget* parent = nullptr);

    // port 1..8, position 1..30
    QToolButton* Button(int port, int position) const;
    // The grid's size, or what the frame can show of it.
    QSize sizeHint() const override;

protected:
    // Closes at any time except while its own write runs.
    void closeEvent(QCloseEvent* event) override;

private:
    void ButtonClick(uint32_t address);

    TQuickStandLogic logic_;
    QWidget* content_;
    std::vector<QToolButton*> buttons_;
};

// "Экспресс-параметрирование для стенда": opens the window for the link's
// selected station; no request.
void ShowQuickStandForm(QMdiArea& frame, const TDeviceWindowContext& context);
