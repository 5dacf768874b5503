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

void TDeskMdiArea::Cascade() {
    std::vector<TSizeLimits> limits;
    const QList<QMdiSubWindow*> children = ChildrenToArrange(StackingOrder, limits);
    if (children.isEmpty())
        return;
    QStyleOptionTitleBar title;
    title.initFrom(children.front());
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, children.front());
    const std::vector<QRect> places = CascadeRects(viewport()->rect(), limits, step);
    // The window on top stays on top, at the end of the cascade.
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setGeometry(places[size_t(i)]);
        children[i]->raise();
    }
}
