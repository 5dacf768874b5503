// The boxes a scripted message-box double showed, as "caption: text" lines
// that read well in a failed expectation.
#pragma once

#include "MessageBoxes.h"

#include <QStringList>

inline QStringList ShownBoxes(const TScriptedMessageBoxes& boxes) {
    QStringList shown;
    for (const TMessageBoxRequest& box : boxes.Shown())
        shown << box.Caption + QStringLiteral(": ") + box.Text;
    return shown;
}
