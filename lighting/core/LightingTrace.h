// The lighting logic's developer trace, "desk.lighting" (off by default):
// schedule answers and day records left unplaced, and cabinet reads passed
// over while a switch command runs. The operator's boxes are not this;
// QT_LOGGING_RULES="desk.lighting.debug=true" switches it on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLighting)
