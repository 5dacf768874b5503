// The developer traces of the link library, one logging category per layer,
// all off by default: "desk.link" (records, route set-up, messages) here and
// "desk.protocol" with the packet protocol. They say why a frame was dropped
// or a request refused; the operator's log is not touched. Switch them on
// with QT_LOGGING_RULES="desk.*.debug=true" (or one category).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDeskLink)
