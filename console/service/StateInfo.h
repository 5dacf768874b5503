// The state-information window's data: the controller's state text, shown
// one line per line break whatever the break (CR, LF or CRLF).
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"

#include <QStringList>

// Command 6/1: the text, or the empty text after a failure (whose error the
// response's text shows).
QString ReadStateText(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages);

// The text cut at every CR, LF or CRLF.
QStringList StateTextLines(const QString& text);
