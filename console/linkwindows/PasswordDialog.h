// The controller access password dialog "Параметры доступа". It offers the
// password remembered on this computer (in the keyring, never in plain
// text), else the configured default, and remembers what the operator
// confirmed; a cancelled dialog remembers nothing.
#pragma once

#include "MessageBoxes.h"
#include "PasswordStore.h"
#include "core/LinkRecords.h"

#include <QDialog>

#include <optional>

class QLineEdit;

inline const QString kBadPasswordText = QStringLiteral("Неправильно введён пароль!");

// The field's first text: the remembered password, else the default.
QString PasswordPreset(IPasswordStore& store, int32_t defaultPassword);
// A password is a whole number from 0 to 2147483647.
std::optional<int32_t> ParsePassword(const QString& text);

class TPswRecordDlgTC65 : public QDialog {
    Q_OBJECT
public:
    TPswRecordDlgTC65(IPasswordStore& store, int32_t defaultPassword, IMessageBoxes& boxes, QWidget* parent = nullptr);

    // The confirmed password; set once the dialog ended with OK.
    std::optional<int32_t> Password() const { return password_; }

private:
    void btnOkClick();

    IPasswordStore& store_;
    IMessageBoxes& boxes_;
    QLineEdit* ePassword_;
    std::optional<int32_t> password_;
};

// Runs the dialog on the device password: OK sets Password and Entered;
// otherwise Entered is cleared and Password kept.
void AskControllerPassword(TDevicePassword& password, IPasswordStore& store, int32_t defaultPassword,
                           IMessageBoxes& boxes, QWidget* owner);
