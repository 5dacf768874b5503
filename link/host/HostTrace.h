// The link host's developer trace, category "desk.host": why received bytes
// were dropped or left unread, and why a request or a send was refused. Off
// by default; QT_LOGGING_RULES="desk.host.debug=true" switches it on. The
// operator's log is not this: it keeps its own lines.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHost)
