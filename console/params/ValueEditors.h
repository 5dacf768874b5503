// The value-editor dialogs of the parameter rows, one per editor kind: the
// factory the inspector's ellipsis button asks, and what the dialogs need
// from the program.
#pragma once

#include "params/ParamRows.h"

#include "DeskSettings.h"
#include "MessageBoxes.h"

#include <memory>
#include <vector>

// What the program's settings give the dialogs.
struct TValueEditorSettings {
    std::vector<TGprsProfileSetting> GprsProfiles = DefaultGprsProfiles();
    // "sntp-servers.xml" in the program's folder.
    QString ServerCatalogue = DefaultServerCatalogue();

    static QString DefaultServerCatalogue();
};

// A new dialog of the kind, without owner; its messages go to the boxes.
std::unique_ptr<IValueEditor> CreateValueEditor(TValueEditorKind kind, const TValueEditorSettings& settings,
                                                IMessageBoxes& messages);
