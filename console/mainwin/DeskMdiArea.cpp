#include "DeskMdiArea.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// A child's limits are its window's: the frame does not carry the maximum
// of a window of fixed size.
TSizeLimits Limits(const QMdiSubWindow& child) {
    TSizeLimits limits;
    limits.Minimum = child.minimumSizeHint().expandedTo(child.minimumSize());
    if (const QWidget* window = child.widget()) {
        const QSize frame = child.size() - window->size();
        const QSize maximum = window->maximumSize();
        limits.Maximum = QSize(std::min(maximum.width() + frame.width(), QWIDGETSIZE_MAX),
                               std::min(maximum.height() + frame.height(), QWIDGETSIZE_MAX))
                             .expandedTo(limits.Minimum);
    }
    return limits;
}

}  // namespace

TDeskMdiArea::TDeskMdiArea(QWidget* parent) : QMdiArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool TDeskMdiArea::eventFilter(QObject* object, QEvent* event) {
    // The area places a child as it is shown; a child larger than the area
    // would be centred with its title bar (and its close button) out of reach.
    const bool handled = QMdiArea::eventFilter(object, event);
    if (event->type() == QEvent::Show)
        if (auto* child = qobject_cast<QMdiSubWindow*>(object); child && !child->isMaximized())
            child->setGeometry(KeptInside(child->geometry(), viewport()->size()));
    return handled;
}

void TDeskMdiArea::Tile(TTileDirection direction) {
    QList<QMdiSubWindow*> children;
    std::vector<TSizeLimits> limits;
    for (QMdiSubWindow* child : subWindowList()) {
        if (child->isMinimized() || !child->isVisible())
            continue;
        child->showNormal();
        children.append(child);
        limits.push_back(Limits(*child));
    }
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    QRect area = viewport()->rect();
    std::vector<QRect> strips = TileStrips(area, limits, direction);
    // Strips that run past the area bring a scroll bar, which takes its width
    // from the strips' breadth: tile again in what is left beside it.
    const bool vertical = direction == TTileDirection::TopToBottom;
    if (!strips.empty() && (vertical ? strips.back().bottom() > area.bottom() : strips.back().right() > area.right())) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        if (vertical)
            area.setWidth(area.width() - bar);
        else
            area.setHeight(area.height() - bar);
        strips = TileStrips(area, limits, direction);
    }
    for (qsizetype i = 0; i < children.size(); ++i)
        children[i]->setGeometry(strips[size_t(i)]);
}
