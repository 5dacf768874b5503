// The main window's frame of child windows. It scrolls when a child is
// larger than it, opens every child with its title bar inside it, and
// tiles the children without squeezing one below its minimum size.
#pragma once

#include "WindowArrangement.h"

#include <QMdiArea>

class TDeskMdiArea : public QMdiArea {
    Q_OBJECT
public:
    explicit TDeskMdiArea(QWidget* parent = nullptr);

    // "Окна сверху-вниз" and "Окна слева-направо" over the children shown.
    void Tile(TTileDirection direction);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};
