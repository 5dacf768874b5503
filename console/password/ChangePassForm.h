// The password-change window: the new access password typed twice, masked.
#pragma once

#include "devices/DeviceWindow.h"
#include "password/ChangePasswordLogic.h"

class QLineEdit;

class TChangePassForm : public TDeviceWindow {
    Q_OBJECT
public:
    TChangePassForm(const TDeviceWindowContext& context, TProtocolSettings& settings, QWidget* parent = nullptr);

    // Both edits show the password the link uses now.
    void ReadFromDevice() override;
    // Writes the password typed into both edits.
    void WriteToDevice() override;

    QLineEdit* Password() const { return password1_; }
    QLineEdit* Confirmation() const { return password2_; }

private:
    TChangePasswordLogic logic_;
    QLineEdit* password1_;
    QLineEdit* password2_;
};

// "Смена пароля": opens the window with both edits filled. settings: the
// link's own, for the one-attempt write.
void ShowChangePassForm(QMdiArea& frame, const TDeviceWindowContext& context, TProtocolSettings& settings);
