#include "params/ValueEditors.h"

#include "params/TimeEditorForm.h"

#include <functional>
#include <map>

namespace {

template <typename TDialog>
std::unique_ptr<IValueEditor> Make() {
    return std::make_unique<TDialog>();
}

const std::map<TValueEditorKind, std::function<std::unique_ptr<IValueEditor>()>>& Makers() {
    static const std::map<TValueEditorKind, std::function<std::unique_ptr<IValueEditor>()>> makers = {
        {TValueEditorKind::Duration, Make<TTimeEditorForm>},
    };
    return makers;
}

}  // namespace

std::unique_ptr<IValueEditor> CreateValueEditor(TValueEditorKind kind) {
    const auto found = Makers().find(kind);
    return found == Makers().end() ? nullptr : found->second();
}
