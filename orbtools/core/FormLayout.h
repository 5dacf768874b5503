// A window's remembered placement as the family stores it: "Maximized", or
// "Left,Top,Width,Height" in decimal; and the names of the forms already
// restored in this process (each is restored once).
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace orb {

inline constexpr char kMaximizedLayout[] = "Maximized";

struct TFormBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TFormBounds&) const = default;
};

std::string LayoutText(bool maximized, const TFormBounds& bounds);

struct TStoredLayout {
    bool maximized = false;
    TFormBounds bounds;
};

// The placement a stored text gives a form now at current: "Maximized", or
// four comma-separated parts of which each whole number sets its bound and
// anything else leaves it. Nothing for any other text.
std::optional<TStoredLayout> ParseLayoutText(std::string_view text, const TFormBounds& current);

class TRestoredForms {
public:
    // True the first time a name comes, false after; names compare whole.
    bool FirstTime(const std::string& name);

private:
    std::mutex lock_;
    std::set<std::string> names_;
};

}  // namespace orb
