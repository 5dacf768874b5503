// What the device windows and commands add to the console's message boxes
// (IMessageBoxes): the response-error box, the tests of an accepted and an
// acknowledged answer, and the one way a window's read or write ends in
// failure.
#pragma once

#include "MessageBoxes.h"

#include <QString>

class IControllerLink;
class TC65Request;
class TC65Response;
struct TSelectedState;

// Shows the error text of a response with ShowError; a missing or a good
// response has none and shows nothing (the link reported its own failures).
void ShowResponseError(IMessageBoxes& messages, const TC65Response* response);

// A response came back and it is no error answer of the controller.
bool ResponseAccepted(const TC65Response* response);
// A response came back with the no-data status: how the controller
// acknowledges a write or a switch.
bool ResponseAcknowledged(const TC65Response* response);

// The end of a window's read: true when the response was accepted; else its
// error is shown and the link's abort flag set, which ends auto-poll.
bool ReadSucceeded(const TC65Response* response, IControllerLink& link, IMessageBoxes& messages);
// Executes a write or a switch; true when the controller acknowledged it,
// else the response's error is shown.
bool WriteAcknowledged(const TC65Request& request, IControllerLink& link, const TSelectedState& state,
                       IMessageBoxes& messages);

inline const QString kFormNotSupported = QStringLiteral("Форма не поддерживает данную операцию.");
