// Where the main window and its children go: the main window's first place
// on the screen, the check of a saved place, tiling strictly one above the
// other (each as wide as the frame) or side by side (each as high), which
// QMdiArea does not offer, and a child kept inside the frame.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>
#include <vector>

enum class TTileDirection { TopToBottom, LeftToRight };

// The sizes a child window may take.
struct TSizeLimits {
    QSize Minimum{0, 0};
    QSize Maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

// One strip per child, filling the area in equal shares (the last takes
// what division leaves over), each within its child's limits: a child whose
// minimum is larger keeps its minimum and the strips after it move on,
// beyond the area if need be; one of a fixed size keeps that size.
std::vector<QRect> TileStrips(const QRect& area, const std::vector<TSizeLimits>& limits, TTileDirection direction);

// The main window's place, its frame's top-left corner and its size: the
// saved one when enough of the window's top, where its title bar is, lies on
// some screen to take hold of it; else three quarters of the primary
// screen's free area, centred.
QRect MainWindowBounds(const std::optional<QRect>& saved, const QList<QRect>& screens, const QRect& primary);

// A child's place moved inside the frame: wholly inside when it fits, else
// with its top-left corner (and its title bar) at the frame's.
QRect KeptInside(const QRect& child, const QSize& frame);
