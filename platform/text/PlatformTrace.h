// The platform layers' developer trace, "desk.platform" (off by default):
// registry writes refused (a key path or value name the INI line would not
// keep, the classes root, a lock not held, a file refused or not written),
// keyring failures behind the password store and settings lists cut at
// their limit. Here, in the lowest platform library, so that every platform
// layer can use it; QT_LOGGING_RULES="desk.platform.debug=true" switches it
// on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
