#include "WindowArrangement.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

namespace {

// How much of a saved window's top (where its title bar is) must lie on a
// screen for the operator to take hold of it.
constexpr int kTitleHeight = 30;
constexpr int kGraspWidth = 100;
constexpr int kGraspHeight = 10;
// A window frame's border beside and below the window, and the gap kept
// between a window placed over the main window and the edges of its area.
constexpr int kBorder = 4;
constexpr int kGap = 8;

// Whether enough of the window's top lies on the screen, worked out in 64
// bits: the saved values come from a file anyone may edit, and a left edge
// of -2^31 with a width of 2^31-1 wraps round in 32 bits to seem to cover
// every screen.
bool TitleGraspable(const TSavedPlace& saved, const QRect& screen) {
    if (saved.Width <= 0 || saved.Height <= 0)
        return false;
    const int64_t left = std::max<int64_t>(saved.Left, screen.x());
    const int64_t right = std::min<int64_t>(saved.Left + saved.Width, int64_t(screen.x()) + screen.width());
    const int64_t top = std::max<int64_t>(saved.Top, screen.y());
    const int64_t bottom = std::min<int64_t>(saved.Top + std::min<int64_t>(saved.Height, kTitleHeight),
                                             int64_t(screen.y()) + screen.height());
    return right - left >= kGraspWidth && bottom - top >= kGraspHeight;
}

// The length each window gets of the total: one common length for all,
// each cut to its own range, chosen as large as the total allows, so that a
// window whose minimum is larger, or whose maximum is smaller, leaves the
// rest to share what remains. The pixels left over by the common length go
// one each to the last windows that can take them. When the minimums alone
// are more than the total, each window gets its minimum.
std::vector<int> ShareLengths(int total, const std::vector<std::pair<int, int>>& ranges) {
    const auto lengthsAt = [&ranges](int level) {
        std::vector<int> lengths;
        for (const auto& [minimum, maximum] : ranges)
            lengths.push_back(std::clamp(level, minimum, std::max(minimum, maximum)));
        return lengths;
    };
    const auto sumAt = [&lengthsAt](int level) {
        const std::vector<int> lengths = lengthsAt(level);
        return std::accumulate(lengths.begin(), lengths.end(), int64_t(0));
    };
    // The largest level whose lengths still fit; the sum grows with it.
    int low = 0;
    int high = std::max(total, 0);
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (sumAt(middle) <= total)
            low = middle;
        else
            high = middle - 1;
    }
    std::vector<int> lengths = lengthsAt(low);
    const std::vector<int> larger = lengthsAt(low + 1);
    int64_t left = total - sumAt(low);
    for (size_t i = lengths.size(); i-- > 0 && left > 0;)
        if (larger[i] > lengths[i]) {
            ++lengths[i];
            --left;
        }
    return lengths;
}

// Where each strip starts along the area while they fit: one after the other.
std::vector<int> ConsecutiveStarts(const std::vector<int>& lengths) {
    std::vector<int> starts(lengths.size(), 0);
    for (size_t i = 1; i < lengths.size(); ++i)
        starts[i] = starts[i - 1] + lengths[i - 1];
    return starts;
}

// Where each strip starts along the area when they are longer together than
// the area: they overlap, each on top of the one before. What is left in
// sight of each is shared alike, never less than a title bar's height, so
// that every title bar stays in sight, and a long strip starts early enough
// to end inside the area. Only when not even the title bars fit do the
// strips run on past the area.
std::vector<int> OverlappingStarts(int total, const std::vector<int>& lengths, int titleHeight) {
    const size_t count = lengths.size();
    std::vector<std::pair<int, int>> ranges;
    for (size_t i = 0; i + 1 < count; ++i)
        ranges.emplace_back(std::min(titleHeight, lengths[i]), lengths[i]);
    std::vector<int> shown = ShareLengths(total - lengths.back(), ranges);
    shown.push_back(lengths.back());
    std::vector<int> starts = ConsecutiveStarts(shown);
    for (size_t i = count; i-- > 0;) {
        starts[i] = std::min(starts[i], total - lengths[i]);
        if (i + 1 < count)
            starts[i] = std::min(starts[i], starts[i + 1] - titleHeight);
    }
    starts[0] = std::max(starts[0], 0);
    for (size_t i = 1; i < count; ++i)
        starts[i] = std::max(starts[i], starts[i - 1] + titleHeight);
    return starts;
}

}  // namespace

std::vector<QRect> TileStrips(const QRect& area, const std::vector<TSizeLimits>& limits, TTileDirection direction,
                              int titleHeight) {
    const bool vertical = direction == TTileDirection::TopToBottom;
    std::vector<std::pair<int, int>> ranges;
    for (const TSizeLimits& limit : limits)
        ranges.emplace_back(vertical ? limit.Minimum.height() : limit.Minimum.width(),
                            vertical ? limit.Maximum.height() : limit.Maximum.width());
    const int total = vertical ? area.height() : area.width();
    const std::vector<int> lengths = ShareLengths(total, ranges);
    const bool overlapping = !lengths.empty() && std::accumulate(lengths.begin(), lengths.end(), int64_t(0)) > total;
    titleHeight = std::max(titleHeight, 0);
    const std::vector<int> starts =
        overlapping ? OverlappingStarts(total, lengths, titleHeight) : ConsecutiveStarts(lengths);
    // Side by side and overlapping, each strip starts a title bar lower than
    // the one before, which would otherwise cover that one's title bar.
    const int stagger = overlapping && !vertical ? titleHeight : 0;
    const int across = (vertical ? area.width() : area.height()) - stagger * (int(limits.size()) - 1);
    std::vector<QRect> strips;
    for (size_t i = 0; i < limits.size(); ++i) {
        const QSize wanted = vertical ? QSize(across, lengths[i]) : QSize(lengths[i], across);
        const QSize size = wanted.expandedTo(limits[i].Minimum).boundedTo(limits[i].Maximum);
        strips.push_back(
            vertical ? QRect(area.left(), area.top() + starts[i], size.width(), lengths[i])
                     : QRect(area.left() + starts[i], area.top() + int(i) * stagger, lengths[i], size.height()));
    }
    return strips;
}

std::vector<QRect> CascadeRects(const QRect& area, const std::vector<TSizeLimits>& limits, int step) {
    const int count = int(limits.size());
    step = std::max(step, 1);
    // One diagonal, never a second run from the top, which would cover the
    // title bars of the first. The windows share a size that keeps the
    // diagonal inside the area, but keep half the area at least: a longer
    // cascade runs on past the area, which scrolls.
    const int shift = (count - 1) * step;
    const QSize wanted = QSize(area.width() - shift, area.height() - shift).expandedTo(area.size() / 2);
    std::vector<QRect> places;
    for (int i = 0; i < count; ++i) {
        const TSizeLimits& limit = limits[size_t(i)];
        places.emplace_back(area.topLeft() + QPoint(i * step, i * step),
                            wanted.expandedTo(limit.Minimum).boundedTo(limit.Maximum));
    }
    return places;
}

QRect MainWindowBounds(const std::optional<TSavedPlace>& saved, const QList<QRect>& screens, const QRect& primary) {
    if (saved) {
        for (const QRect& screen : screens) {
            if (!TitleGraspable(*saved, screen))
                continue;
            // No larger than the screen, the frame's title bar included: a
            // larger window has its bottom edge and scroll bars out of reach.
            const int width = int(std::min<int64_t>(saved->Width, screen.width()));
            const int height = int(std::min<int64_t>(saved->Height, std::max(screen.height() - kTitleHeight, 0)));
            return QRect(int(saved->Left), int(saved->Top), width, height);
        }
    }
    const QSize size(primary.width() * 3 / 4, primary.height() * 3 / 4);
    return QRect(primary.left() + (primary.width() - size.width()) / 2,
                 primary.top() + (primary.height() - size.height()) / 2, size.width(), size.height());
}

QRect PacketLogPlace(const QRect& frame, const QSize& wanted, const QSize& minimum) {
    // Beyond the title bar, a window manager's frame has borders on the
    // other sides; the window keeps a gap from the frame's edges.
    const QSize decoration(2 * (kBorder + kGap), kTitleHeight + kBorder + 2 * kGap);
    // No more than half the area's width and two thirds of its height: the
    // child windows under it stay in sight.
    const QSize room(frame.width() / 2, frame.height() * 2 / 3);
    const QSize size = wanted.boundedTo((room - decoration).expandedTo(QSize(0, 0))).expandedTo(minimum);
    const int x = std::max(frame.left() + kGap, frame.left() + frame.width() - kGap - 2 * kBorder - size.width());
    const int y =
        std::max(frame.top() + kGap, frame.top() + frame.height() - kGap - kTitleHeight - kBorder - size.height());
    return QRect(x, y, size.width(), size.height());
}

QRect KeptInside(const QRect& child, const QSize& frame) {
    const int x = std::max(0, std::min(child.x(), frame.width() - child.width()));
    const int y = std::max(0, std::min(child.y(), frame.height() - child.height()));
    return QRect(QPoint(x, y), child.size());
}
