#include "devices/OperatorMessages.h"

#include "messages/TC65.h"

#include <QMessageBox>

void ShowResponseError(IOperatorMessages& messages, const TC65Response* response) {
    const QString text = RequestErrorText(response);
    if (!text.isEmpty())
        messages.ShowError(text);
}

bool ResponseAccepted(const TC65Response* response) {
    return response && response->Status != rsError;
}

void TMessageBoxes::ShowError(const QString& text) {
    QMessageBox::critical(owner_, QStringLiteral("Ошибка"), text);
}

void TMessageBoxes::ShowInfo(const QString& text) {
    QMessageBox::information(owner_, QStringLiteral("Информация"), text);
}

bool TMessageBoxes::AskYesNo(const QString& text) {
    return QMessageBox::question(owner_, QStringLiteral("Подтверждение"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
