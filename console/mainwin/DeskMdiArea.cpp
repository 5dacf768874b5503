#include "DeskMdiArea.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>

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

// The height of a child's title bar: the step of a cascade, and what an
// arrangement keeps in sight of every child.
int TitleBarHeight(QMdiSubWindow& child) {
    QStyleOptionTitleBar title;
    title.initFrom(&child);
    return child.style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, &child);
}

bool AnyOverlap(const std::vector<QRect>& places) {
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = i + 1; j < places.size(); ++j)
            if (places[i].intersects(places[j]))
                return true;
    return false;
}

}  // namespace

TDeskMdiArea::TDeskMdiArea(QWidget* parent) : QMdiArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The parameter window opens maximised. By default every window opened
    // or activated after it would be maximised too, and a window of fixed
    // size would then float in the middle of a frame as large as the area.
    setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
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

QList<QMdiSubWindow*> TDeskMdiArea::ChildrenToArrange(WindowOrder order, std::vector<TSizeLimits>& limits) {
    // Restoring a maximised child makes it the active one; the operator's
    // active window stays so.
    QMdiSubWindow* current = currentSubWindow();
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : subWindowList(order)) {
        if (child->isMinimized() || !child->isVisible())
            continue;
        child->showNormal();
        children.append(child);
        limits.push_back(Limits(*child));
    }
    if (current && current != currentSubWindow())
        setActiveSubWindow(current);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    return children;
}

void TDeskMdiArea::Tile(TTileDirection direction) {
    std::vector<TSizeLimits> limits;
    const QList<QMdiSubWindow*> children = ChildrenToArrange(CreationOrder, limits);
    if (children.isEmpty())
        return;
    const int title = TitleBarHeight(*children.front());
    QRect area = viewport()->rect();
    std::vector<QRect> strips = TileStrips(area, limits, direction, title);
    // Strips that run past the area bring a scroll bar, which takes its width
    // from the strips' breadth: tile again in what is left beside it.
    const bool vertical = direction == TTileDirection::TopToBottom;
    const auto runsPast = [&area, vertical](const QRect& strip) {
        return vertical ? strip.bottom() > area.bottom() : strip.right() > area.right();
    };
    if (std::any_of(strips.begin(), strips.end(), runsPast)) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        if (vertical)
            area.setWidth(area.width() - bar);
        else
            area.setHeight(area.height() - bar);
        strips = TileStrips(area, limits, direction, title);
    }
    // Overlapping strips lie each on top of the one before, so that every
    // title bar stays in sight.
    const bool overlapping = AnyOverlap(strips);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setGeometry(strips[size_t(i)]);
        if (overlapping)
            children[i]->raise();
    }
}

void TDeskMdiArea::Cascade() {
    std::vector<TSizeLimits> limits;
    const QList<QMdiSubWindow*> children = ChildrenToArrange(StackingOrder, limits);
    if (children.isEmpty())
        return;
    const std::vector<QRect> places = CascadeRects(viewport()->rect(), limits, TitleBarHeight(*children.front()));
    // The window on top stays on top, at the end of the cascade.
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setGeometry(places[size_t(i)]);
        children[i]->raise();
    }
}
