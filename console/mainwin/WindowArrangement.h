// Child-window tiling that QMdiArea does not offer: strictly one above the
// other (each as wide as the frame) or side by side (each as high).
#pragma once

#include <QRect>

#include <vector>

enum class TTileDirection { TopToBottom, LeftToRight };

// count strips filling the area; the last takes what division leaves over.
std::vector<QRect> TileStrips(const QRect& area, int count, TTileDirection direction);
