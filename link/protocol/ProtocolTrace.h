// The packet protocol's developer trace, "desk.protocol" (off by default):
// every frame the receiver drops and every exchange it refuses or ends,
// with the reason. See core/LinkTrace.h for switching it on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDeskProtocol)
