// The main window's frame of child windows. It scrolls when a child is
// larger than it, opens every child with its title bar inside it, keeps a
// maximised child from maximising the windows opened after it, and
// arranges the children without squeezing one below its minimum size.
#pragma once

#include "WindowArrangement.h"

#include <QMdiArea>

class TDeskMdiArea : public QMdiArea {
    Q_OBJECT
public:
    explicit TDeskMdiArea(QWidget* parent = nullptr);

    // "Окна сверху-вниз" and "Окна слева-направо" over the children shown.
    void Tile(TTileDirection direction);
    // "Окна каскадом". Not QMdiArea::cascadeSubWindows, which gives every
    // child its size hint and so shrinks a large window far below its own
    // size.
    void Cascade();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // The children shown and not minimised, in the order given, restored to
    // their normal size, with the scroll bars back at the start.
    QList<QMdiSubWindow*> ChildrenToArrange(WindowOrder order, std::vector<TSizeLimits>& limits);
};
