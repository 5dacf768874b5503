// The value-editor dialogs of the parameter rows, one per editor kind: the
// factory the inspector's ellipsis button asks.
#pragma once

#include "params/ParamRows.h"

#include <memory>

// A new dialog of the kind, without owner.
std::unique_ptr<IValueEditor> CreateValueEditor(TValueEditorKind kind);
