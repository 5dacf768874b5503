// The helper library's developer trace, "desk.orbtools" (off by default):
// why an export failed (what its body threw) and why no window was shown.
// The caller still gets only the export's failure value;
// QT_LOGGING_RULES="desk.orbtools.debug=true" switches the trace on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrbTools)
