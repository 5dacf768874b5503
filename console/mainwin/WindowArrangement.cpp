#include "WindowArrangement.h"

std::vector<QRect> TileStrips(const QRect& area, int count, TTileDirection direction) {
    std::vector<QRect> strips;
    if (count <= 0)
        return strips;
    const bool vertical = direction == TTileDirection::TopToBottom;
    const int total = vertical ? area.height() : area.width();
    const int step = total / count;
    for (int i = 0; i < count; ++i) {
        const int start = i * step;
        const int length = i == count - 1 ? total - start : step;
        strips.push_back(vertical ? QRect(area.left(), area.top() + start, area.width(), length)
                                  : QRect(area.left() + start, area.top(), length, area.height()));
    }
    return strips;
}
