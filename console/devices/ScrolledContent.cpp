#include "devices/ScrolledContent.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QVBoxLayout>

#include <optional>

namespace {

// The title bar and the borders of a child window of the frame.
QSize Decoration(const QMdiSubWindow* child) {
    QStyleOptionTitleBar option;
    option.initFrom(child);
    const int title = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, child);
    const int border = child->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
    return {2 * border, title + 2 * border};
}

// What the multiple-document frame around the window can show of it; none
// for a window outside a frame.
std::optional<QSize> FrameRoom(const QWidget* window) {
    const auto* child = qobject_cast<const QMdiSubWindow*>(window->parentWidget());
    const QMdiArea* frame = child ? child->mdiArea() : nullptr;
    if (!frame)
        return std::nullopt;
    return frame->viewport()->size() - Decoration(child);
}

int ScrollBarExtent(const QWidget* window) {
    return window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
}

}  // namespace

QScrollArea* PutInScrollArea(QWidget* window, QWidget* content) {
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("ContentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

QSize ScrolledSizeHint(const QWidget* window, const QWidget* content) {
    // Room for the scroll bars as well: a window that fits its content only
    // without them keeps them once a smaller size has shown them.
    const int bar = ScrollBarExtent(window);
    const QSize wanted = content->sizeHint().expandedTo(content->minimumSize()) + QSize(bar, bar);
    const std::optional<QSize> room = FrameRoom(window);
    return room ? wanted.boundedTo(*room) : wanted;
}

QSize FixedScrolledSize(const QWidget* window, const QWidget* content) {
    const QSize wanted = content->sizeHint().expandedTo(content->minimumSize());
    const std::optional<QSize> room = FrameRoom(window);
    if (!room)
        return wanted;
    // A side cut short brings a scroll bar across the other, which may cut
    // that one short as well.
    const int bar = ScrollBarExtent(window);
    bool cutWidth = wanted.width() > room->width();
    bool cutHeight = wanted.height() > room->height() || (cutWidth && wanted.height() + bar > room->height());
    cutWidth = cutWidth || (cutHeight && wanted.width() + bar > room->width());
    return {cutWidth ? room->width() : wanted.width() + (cutHeight ? bar : 0),
            cutHeight ? room->height() : wanted.height() + (cutWidth ? bar : 0)};
}
