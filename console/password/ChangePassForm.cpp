/*
 * The password-change window: two masked edits in a form, both filled with the link's current
 * password before the window shows, and both texts handed to TChangePasswordLogic, which checks
 * them and writes the password.
 */
#include "password/ChangePassForm.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QMdiArea>

namespace {

QLineEdit* NewPasswordEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    // Ten characters are the digits of 2147483647, the largest password accepted; a longer
    // ten-digit value such as 9999999999 still fits the edit and is refused by CheckNewPassword.
    edit->setMaxLength(10);
    edit->setToolTip(QStringLiteral("Целое число от 0 до 2 147 483 647"));
    return edit;
}

}  // namespace

TChangePassForm::TChangePassForm(const TDeviceWindowContext& context, TProtocolSettings& settings, QWidget* parent)
    : TDeviceWindow(context, parent),
      logic_(context.link, context.messages, settings),
      password1_(NewPasswordEdit("ePass1")),
      password2_(NewPasswordEdit("ePass2")) {
    setWindowTitle(QStringLiteral("Смена пароля"));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Новый пароль"), password1_);
    layout->addRow(QStringLiteral("Подтверждение пароля"), password2_);
}

void TChangePassForm::ReadFromDevice() {
    const QString current = logic_.CurrentPasswordText();
    password1_->setText(current);
    password2_->setText(current);
}

void TChangePassForm::WriteToDevice() { logic_.Write(password1_->text(), password2_->text()); }

void ShowChangePassForm(QMdiArea& frame, const TDeviceWindowContext& context, TProtocolSettings& settings) {
    auto* form = new TChangePassForm(context, settings);
    // Filled before ShowFixedDeviceWindow, so the window never appears with empty edits.
    form->ReadFromDevice();
    ShowFixedDeviceWindow(frame, form);
}
