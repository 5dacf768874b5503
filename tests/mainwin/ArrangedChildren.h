// Child windows of given sizes in the frame of child windows, and the three
// arrangements the operator can ask for: what the tests of the frame's
// arrangements share.
#pragma once

#include "mainwin/DeskMdiArea.h"

#include <QMdiSubWindow>
#include <QSize>
#include <QWidget>

#include <functional>
#include <utility>

// A child window's content: at least this size, or exactly it when fixed.
struct TChildSize {
    QSize minimum;
    bool fixed = false;
};

inline QMdiSubWindow* AddChild(TDeskMdiArea& area, const TChildSize& size) {
    auto* content = new QWidget;
    if (size.fixed)
        content->setFixedSize(size.minimum);
    else
        content->setMinimumSize(size.minimum);
    return area.addSubWindow(content);
}

using TArrangement = std::pair<const char*, std::function<void(TDeskMdiArea&)>>;

inline const TArrangement kArrangements[] = {
    {"cascade", [](TDeskMdiArea& area) { area.Cascade(); }},
    {"top to bottom", [](TDeskMdiArea& area) { area.Tile(TTileDirection::TopToBottom); }},
    {"left to right", [](TDeskMdiArea& area) { area.Tile(TTileDirection::LeftToRight); }},
};
