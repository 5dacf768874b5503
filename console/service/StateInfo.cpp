/*
 * Reads the controller's state text over the link, returning empty text after reporting a rejected
 * response, and splits a text into display lines.
 */
#include "service/StateInfo.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

#include <QRegularExpression>

QString ReadStateText(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages) {
    const auto response = ExecuteCommand(tc65::kStateInfo, link, state);
    if (!ResponseAccepted(response.get())) {
        ShowResponseError(messages, response.get());
        return {};
    }
    return response->ReadString();
}

QStringList StateTextLines(const QString& text) {
    // CRLF is tried before CR, so the pair counts as one break rather than two with an empty line
    // between.
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(kLineBreak);
}
