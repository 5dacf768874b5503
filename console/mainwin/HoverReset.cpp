#include "HoverReset.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QWidget>

THoverReset::THoverReset(QWidget& window) : QObject(&window), window_(&window) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool THoverReset::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        // After the toolkit has finished closing it, so that the pointer's
        // own enter events come first.
        if (widget->isWindow() && (widget->windowType() == Qt::Popup || widget->isModal()))
            QTimer::singleShot(0, this, &THoverReset::ClearStaleHover);
    }
    return false;
}

void THoverReset::ClearStaleHover() {
    if (!window_)
        return;
    const QPoint pointer = QCursor::pos();
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        if (!widget->testAttribute(Qt::WA_UnderMouse) || widget->rect().contains(widget->mapFromGlobal(pointer)))
            continue;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        widget->update();
    }
}
