/*
 * Builds the console's standard boxes from one virtual Show, giving each kind its own caption,
 * text, icon and button set; only Yes counts as agreement.
 */
#include "MessageBoxes.h"

void IMessageBoxes::ShowError(const QString& text) {
    Show({kErrorCaption, text, TMessageIcon::Error, TMessageButtons::Ok});
}

void IMessageBoxes::ShowInfo(const QString& text) {
    Show({QStringLiteral("Информация"), text, TMessageIcon::Information, TMessageButtons::Ok});
}

bool IMessageBoxes::AskYesNo(const QString& text) {
    return Show({QStringLiteral("Подтверждение"), text, TMessageIcon::Question, TMessageButtons::YesNo}) ==
           TMessageAnswer::Yes;
}

void IMessageBoxes::ShowErrorMessage(const QString& text) { ShowError(text); }
