#include "DeskMdiArea.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QScrollBar>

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
    std::vector<QSize> minimums;
    for (QMdiSubWindow* child : subWindowList()) {
        if (child->isMinimized() || !child->isVisible())
            continue;
        child->showNormal();
        children.append(child);
        minimums.push_back(child->minimumSizeHint().expandedTo(child->minimumSize()));
    }
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    const std::vector<QRect> strips = TileStrips(viewport()->rect(), minimums, direction);
    for (qsizetype i = 0; i < children.size(); ++i)
        children[i]->setGeometry(strips[size_t(i)]);
}
