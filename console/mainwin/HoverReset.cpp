#include "HoverReset.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

THoverReset::THoverReset(QWidget& window) : QObject(&window), window_(&window) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool THoverReset::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || !window_)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Enter:
        if (widget == window_ || window_->isAncestorOf(widget))
            Entered(*widget);
        break;
    case QEvent::MouseMove:
        // Only the pointer's own moves: one with a button held belongs to
        // the widget that took the press, whatever lies under the pointer.
        if (const auto* move = static_cast<QMouseEvent*>(event); move->spontaneous() && move->buttons() == Qt::NoButton)
            ClearStaleHover(move->globalPosition().toPoint());
        break;
    case QEvent::Leave:
        // The pointer left a window, or the toolkit sent the leave to the
        // closed menu it still takes for the widget under the pointer.
        if (widget->isWindow())
            ClearStaleHover(QCursor::pos());
        break;
    case QEvent::Hide:
        // After the toolkit has finished closing it, so that the pointer's
        // own enter events come first.
        if (widget->isWindow() && (widget->windowType() == Qt::Popup || widget->isModal()))
            QTimer::singleShot(0, this, [this] { ClearStaleHover(QCursor::pos()); });
        break;
    default: break;
    }
    return false;
}

void THoverReset::Entered(QWidget& widget) {
    if (std::find(entered_.begin(), entered_.end(), &widget) == entered_.end())
        entered_.emplace_back(&widget);
}

void THoverReset::ClearStaleHover(const QPoint& pointer) {
    // While a pop-up is open the widgets under it are left alone, as the
    // toolkit does; its closing brings the next check.
    if (QApplication::activePopupWidget() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // A copy: a leave handler may enter or leave widgets itself.
    const std::vector<QPointer<QWidget>> entered = std::move(entered_);
    entered_.clear();
    for (const QPointer<QWidget>& widget : entered) {
        if (!widget || !widget->testAttribute(Qt::WA_UnderMouse))
            continue;
        if (widget->rect().contains(widget->mapFromGlobal(pointer))) {
            Entered(*widget);
            continue;
        }
        // Both events the toolkit sends a widget the pointer leaves: a
        // button with a drop-down keeps its half's frame on the hover one.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        if (widget && widget->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), pointer, widget->mapFromGlobal(pointer));
            QCoreApplication::sendEvent(widget, &hoverLeave);
        }
        if (widget)
            widget->update();
    }
}
