// Where the main window and its children go: the main window's first place
// on the screen, the check of a saved place, tiling strictly one above the
// other (each as wide as the frame) or side by side (each as high), which
// QMdiArea does not offer, and a child kept inside the frame.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

enum class TTileDirection { TopToBottom, LeftToRight };

// The sizes a child window may take.
struct TSizeLimits {
    QSize Minimum{0, 0};
    QSize Maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

// One strip per child, side by side or one above the other, filling the
// area: the strips share its length alike, except that none is shorter
// than its child's minimum or longer than its maximum, and the others share
// what those leave. Across, each is as broad as the area within its child's
// limits. When the minimums alone are longer than the area, every strip
// takes its minimum and they overlap, each on top of the one before, the
// last ending with the area; side by side, each then starts a title bar
// lower than the one before. Every title bar stays in sight, at least a
// title bar's height of each strip showing; only more strips than that
// allows run on past the area (which scrolls).
std::vector<QRect> TileStrips(const QRect& area, const std::vector<TSizeLimits>& limits, TTileDirection direction,
                              int titleHeight);

// The children cascaded from the area's top-left corner down one diagonal,
// each one step (a title bar's height) to the right of and below the one
// before, all of one size that keeps the cascade inside the area but no
// less than half the area, within each child's limits (a window of fixed
// size keeps that size). No window covers the title bar of one before it.
std::vector<QRect> CascadeRects(const QRect& area, const std::vector<TSizeLimits>& limits, int step);

// The main window's place as "Configurators.ini" keeps it: its frame's
// top-left corner and its size, any values a file may hold.
struct TSavedPlace {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Width = 0;
    int64_t Height = 0;
};

// The main window's place, its frame's top-left corner and its size: the
// saved one when enough of the window's top, where its title bar is, lies on
// some screen to take hold of it, its size cut to that screen's; else three
// quarters of the primary screen's free area, centred.
QRect MainWindowBounds(const std::optional<TSavedPlace>& saved, const QList<QRect>& screens, const QRect& primary);

// Where the packet log opens: its frame's top-left corner and its size,
// inside the frame of child windows (in screen coordinates) at its bottom
// right, title bar included, so that it covers none of the main window's
// menus and tool bars, and no larger than half the frame's width and two
// thirds of its height unless its minimum is.
QRect PacketLogPlace(const QRect& frame, const QSize& wanted, const QSize& minimum);

// A child's place moved inside the frame: wholly inside when it fits, else
// with its top-left corner (and its title bar) at the frame's.
QRect KeptInside(const QRect& child, const QSize& frame);
