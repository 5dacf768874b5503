#include "lighting/ScrolledContent.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QVBoxLayout>

namespace {

// The title bar and the borders of a child window of the frame.
QSize Decoration(const QMdiSubWindow* child) {
    QStyleOptionTitleBar option;
    option.initFrom(child);
    const int title = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, child);
    const int border = child->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
    return {2 * border, title + 2 * border};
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
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    const QSize wanted = content->sizeHint().expandedTo(content->minimumSize()) + QSize(bar, bar);
    const auto* child = qobject_cast<const QMdiSubWindow*>(window->parentWidget());
    const QMdiArea* frame = child ? child->mdiArea() : nullptr;
    if (!frame)
        return wanted;
    return wanted.boundedTo(frame->viewport()->size() - Decoration(child));
}
