#include "WindowArrangement.h"

#include <algorithm>

namespace {

// How much of a saved window's top (where its title bar is) must lie on a
// screen for the operator to take hold of it.
constexpr int kTitleHeight = 30;
constexpr int kGraspWidth = 100;
constexpr int kGraspHeight = 10;

}  // namespace

std::vector<QRect> TileStrips(const QRect& area, const std::vector<TSizeLimits>& limits, TTileDirection direction) {
    std::vector<QRect> strips;
    const int count = int(limits.size());
    if (count == 0)
        return strips;
    const bool vertical = direction == TTileDirection::TopToBottom;
    const int total = vertical ? area.height() : area.width();
    const int across = vertical ? area.width() : area.height();
    const int step = total / count;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const TSizeLimits& limit = limits[size_t(i)];
        const int share = i == count - 1 ? std::max(total - start, 0) : step;
        const QSize wanted = vertical ? QSize(across, share) : QSize(share, across);
        const QSize size = wanted.expandedTo(limit.Minimum).boundedTo(limit.Maximum);
        const int length = vertical ? size.height() : size.width();
        const int breadth = vertical ? size.width() : size.height();
        strips.push_back(vertical ? QRect(area.left(), area.top() + start, breadth, length)
                                  : QRect(area.left() + start, area.top(), length, breadth));
        start += length;
    }
    return strips;
}

QRect MainWindowBounds(const std::optional<QRect>& saved, const QList<QRect>& screens, const QRect& primary) {
    if (saved) {
        const QRect title(saved->left(), saved->top(), saved->width(), kTitleHeight);
        for (const QRect& screen : screens) {
            const QRect shown = title.intersected(screen);
            if (shown.width() >= kGraspWidth && shown.height() >= kGraspHeight)
                return *saved;
        }
    }
    const QSize size(primary.width() * 3 / 4, primary.height() * 3 / 4);
    return QRect(primary.left() + (primary.width() - size.width()) / 2,
                 primary.top() + (primary.height() - size.height()) / 2, size.width(), size.height());
}

QRect KeptInside(const QRect& child, const QSize& frame) {
    const int x = std::max(0, std::min(child.x(), frame.width() - child.width()));
    const int y = std::max(0, std::min(child.y(), frame.height() - child.height()));
    return QRect(QPoint(x, y), child.size());
}
