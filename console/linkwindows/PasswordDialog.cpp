/*
 * Runs the access password dialog and the helpers around it. PasswordPreset fills the field when
 * the dialog is built, ParsePassword checks the text on OK, and only a value that parsed reaches
 * the store and Password(). AskControllerPassword builds the dialog on the stack, runs it modally
 * and copies the confirmed value into the device password record.
 */
#include "PasswordDialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

// The default's text is used only when the store recalls nothing; with a default of 1234 and
// nothing stored, the field starts as "1234".
QString PasswordPreset(IPasswordStore& store, int32_t defaultPassword) {
    return store.Recall().value_or(QString::number(defaultPassword));
}

std::optional<int32_t> ParsePassword(const QString& text) {
    bool ok = false;
    // Parsing into a 64-bit value first lets numbers beyond the int32_t range be refused instead
    // of wrapping. Surrounding spaces are dropped, so " 42 " gives 42, while "-1", "2147483648",
    // "12a" or an empty field give nothing.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

TPswRecordDlgTC65::TPswRecordDlgTC65(IPasswordStore& store, int32_t defaultPassword, IMessageBoxes& boxes,
                                     QWidget* parent)
    : QDialog(parent), store_(store), boxes_(boxes) {
    setObjectName(QStringLiteral("PswRecordDlgTC65"));
    setWindowTitle(QStringLiteral("Параметры доступа"));
    setMinimumSize(300, 90);

    auto* label = new QLabel(QStringLiteral("Пароль"), this);
    label->setObjectName(QStringLiteral("lPassword"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);

    ePassword_ = new QLineEdit(PasswordPreset(store_, defaultPassword), this);
    ePassword_->setObjectName(QStringLiteral("ePassword"));
    // Password echo hides the preset value as well as whatever is typed.
    ePassword_->setEchoMode(QLineEdit::Password);

    auto* ok = new QPushButton(QStringLiteral("Ввод   "), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена  "), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &TPswRecordDlgTC65::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* field = new QHBoxLayout;
    field->addWidget(label);
    field->addWidget(ePassword_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addLayout(buttons);
}

void TPswRecordDlgTC65::btnOkClick() {
    // password_ is overwritten on every OK, so a refused attempt leaves it empty until a good one.
    password_ = ParsePassword(ePassword_->text());
    if (!password_) {
        boxes_.ShowErrorMessage(kBadPasswordText);
        // The dialog stays open and the field takes the focus again, so the operator can retype at
        // once.
        ePassword_->setFocus();
        return;
    }
    // Only a confirmed, valid password is remembered, and only in protected
    // form; without a keyring it is simply not remembered.
    store_.Remember(QString::number(*password_));
    accept();
}

void AskControllerPassword(TDevicePassword& password, IPasswordStore& store, int32_t defaultPassword,
                           IMessageBoxes& boxes, QWidget* owner) {
    // Entered is cleared before the dialog runs, so a cancel or a closed window leaves it false
    // while Password keeps its old value.
    password.Entered = false;
    TPswRecordDlgTC65 dialog(store, defaultPassword, boxes, owner);
    // Both the result and the value are checked; btnOkClick only accepts after a good parse, so on
    // Accepted the value is set.
    if (dialog.exec() == QDialog::Accepted && dialog.Password()) {
        password.Password = *dialog.Password();
        password.Entered = true;
    }
}
