// The lighting cabinet window: the cabinet's mimic with its ten indicators,
// the date and time of the last reading, and the buttons that switch the
// chosen contactor on or off. A thin widget over TOutLighteningLogic.
#pragma once

#include "CabinetLogic.h"
#include "devices/DeviceWindow.h"

#include <array>

class QButtonGroup;
class QGroupBox;
class QPushButton;

class TOutLighteningForm : public TDeviceWindow {
    Q_OBJECT
public:
    TOutLighteningForm(const TDeviceWindowContext& context, const TSelectedState& station, QWidget* parent = nullptr);

    // Refresh and auto-poll: the state word again (the type is not read
    // again), unless a command is in flight.
    void ReadFromDevice() override;
    bool MayAutoPoll() const override { return !logic_.CommandInFlight(); }
    // The window's own 276 x 311; a smaller one scrolls.
    QSize sizeHint() const override;

    void ShowLightingState(uint32_t state);
    void FillContactorList(int type);
    // The contactor chosen in "Контакторы ", -1 for none.
    int SelectedContactor() const;

private:
    QWidget* BuildContactors();
    QGroupBox* BuildMimic();
    QLabel* AddPicture(QWidget* parent, const char* name, const QRect& where, const QPixmap& picture);

    TOutLighteningLogic logic_;
    QWidget* content_ = nullptr;
    QGroupBox* rgDiscret_ = nullptr;
    QButtonGroup* contactors_ = nullptr;
    QPushButton* switchOn_ = nullptr;
    QPushButton* switchOff_ = nullptr;
    std::array<QLabel*, kCabinetIndicatorCount> indicators_{};  // by bit
    QLabel* mask_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* time_ = nullptr;
};

// "АСУ НО": reads the state word and the cabinet type of the console's
// current station and opens the window when both are there. 0 opened, 1 not.
int ShowOutLighteningForm(QMdiArea& frame, const TDeviceWindowContext& context);
