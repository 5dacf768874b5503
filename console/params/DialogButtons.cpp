/*
 * Helpers shared by the value-editor dialogs: a button box wired to the dialog's accept and
 * reject, a modal run that treats any result but Rejected as success, and a minimum width worked
 * out from the title's bold width.
 */
#include "params/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

namespace {

// Room for a window manager's buttons and margins beside the title.
constexpr int kTitleButtonsWidth = 140;

}  // namespace

QDialogButtonBox* NewOkCancel(QDialog* dialog, const QString& ok, const QString& cancel) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* okButton = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("OkButton"));
    okButton->setDefault(true);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Any result code other than Rejected counts as OK, including a custom code passed to done().
bool ExecuteDialog(QDialog& dialog) { return dialog.exec() != QDialog::Rejected; }

void KeepTitleWhole(QWidget& window) {
    QFont titleFont = window.font();
    titleFont.setBold(true);
    // A title 200 pixels wide in bold gives a minimum width of 340, unless the window's existing
    // minimum is larger.
    window.setMinimumWidth(std::max(
        window.minimumWidth(), QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + kTitleButtonsWidth));
}
