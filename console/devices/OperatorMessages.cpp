/*
 * Turns controller responses into operator error boxes and into accepted or acknowledged checks. A
 * null response fails both checks.
 */
#include "devices/OperatorMessages.h"

#include "messages/TC65.h"

void ShowResponseError(IMessageBoxes& messages, const TC65Response* response) {
    const QString text = RequestErrorText(response);
    // A response without error text, a null one included, shows no box.
    if (!text.isEmpty())
        messages.ShowError(text);
}

// Any status but rsError passes, while ResponseAcknowledged needs exactly rsNoData.
bool ResponseAccepted(const TC65Response* response) { return response && response->Status != rsError; }

bool ResponseAcknowledged(const TC65Response* response) { return response && response->Status == rsNoData; }
