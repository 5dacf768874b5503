/*
 * Turns a form's placement into its stored text and back, and remembers under a mutex which forms
 * this process has already restored.
 */
#include "core/FormLayout.h"

#include "core/NumberTexts.h"

#include <array>

namespace orb {

std::string LayoutText(bool maximized, const TFormBounds& bounds) {
    if (maximized)
        return kMaximizedLayout;
    return std::to_string(bounds.left) + ',' + std::to_string(bounds.top) + ',' + std::to_string(bounds.width) + ',' +
           std::to_string(bounds.height);
}

std::optional<TStoredLayout> ParseLayoutText(std::string_view text, const TFormBounds& current) {
    // A maximized text keeps the current bounds.
    if (text == kMaximizedLayout)
        return TStoredLayout{true, current};
    std::array<std::string_view, 4> parts;
    size_t count = 0;
    // count ends as the number of commas. Only the first four parts are kept, and any count other
    // than three commas fails, as with "1,2,3".
    for (size_t start = 0;; ++count) {
        const size_t comma = text.find(',', start);
        if (count < parts.size())
            parts[count] = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (count + 1 != parts.size())
        return std::nullopt;
    TStoredLayout layout{false, current};
    int* bounds[] = {&layout.bounds.left, &layout.bounds.top, &layout.bounds.width, &layout.bounds.height};
    // A part that is not a number keeps the current bound, so "10,20,x,300" changes every bound
    // except the width.
    for (size_t i = 0; i < parts.size(); ++i)
        if (const auto number = ParseInteger(parts[i]))
            *bounds[i] = *number;
    return layout;
}

bool TRestoredForms::FirstTime(const std::string& name) {
    const std::lock_guard<std::mutex> hold(lock_);
    // insert's second member is true only when the name is new.
    return names_.insert(name).second;
}

}  // namespace orb
