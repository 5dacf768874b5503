/*
 * Judges controller responses by their Status: a read passes on any status but rsError, a write
 * only on rsNoData, and each failure shows the response's error text, though only a failed read
 * also sets the link's abort flag.
 */
#include "messages/OperatorMessages.h"

#include "messages/TC65.h"

void ShowResponseError(IMessageBoxes& messages, const TC65Response* response) {
    const QString text = RequestErrorText(response);
    if (!text.isEmpty())
        messages.ShowError(text);
}

// A null response is never accepted and never acknowledged.
bool ResponseAccepted(const TC65Response* response) { return response && response->Status != rsError; }

bool ResponseAcknowledged(const TC65Response* response) { return response && response->Status == rsNoData; }

bool ReadSucceeded(const TC65Response* response, IControllerLink& link, IMessageBoxes& messages) {
    if (ResponseAccepted(response))
        return true;
    ShowResponseError(messages, response);
    link.SetAbort(true);
    return false;
}

bool WriteAcknowledged(const TC65Request& request, IControllerLink& link, const TSelectedState& state,
                       IMessageBoxes& messages) {
    const auto response = request.Execute(link, state);
    // Any status besides rsNoData fails the write, even a non-error answer.
    if (ResponseAcknowledged(response.get()))
        return true;
    ShowResponseError(messages, response.get());
    return false;
}
