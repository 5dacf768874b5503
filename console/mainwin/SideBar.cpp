/*
 * Builds the left-hand dock that holds the side bar and draws the pictures of its items in code.
 * Build makes a fixed dock with no visible title, puts a vertical tool bar of text-under-icon
 * actions on one tool box page captioned with the group, and ties each action's trigger to its
 * item's function. Icon paints each glyph on a transparent square of kIconSide pixels, with one
 * pen and one fill colour for all.
 */
#include "SideBar.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>
#include <QToolBox>

QDockWidget* TSideBar::Build(QMainWindow& window, const QString& group, const std::vector<TSideBarItem>& items) {
    auto* dock = new QDockWidget(&window);
    dock->setObjectName(QStringLiteral("dxSideBar1"));
    // Part of the window's make-up: it is neither closed nor moved away.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget set as the title bar takes the place of the dock's usual title, so none is
    // shown.
    dock->setTitleBarWidget(new QWidget(dock));

    auto* groups = new QToolBox(dock);
    groups->setObjectName(QStringLiteral("SideBarGroups"));
    auto* page = new QToolBar(groups);
    page->setObjectName(QStringLiteral("SideBarMain"));
    page->setOrientation(Qt::Vertical);
    page->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    page->setIconSize(QSize(kIconSide, kIconSide));
    for (const TSideBarItem& item : items) {
        QAction* action = page->addAction(Icon(item.Glyph), item.Caption);
        action->setObjectName(item.Name);
        // The lambda keeps its own copy of the item's function, so the items vector may go away
        // once Build returns; with the dock as context, the connection ends when the dock is
        // destroyed.
        QObject::connect(action, &QAction::triggered, dock, [run = item.Action] { run(); });
    }
    groups->addItem(page, group);
    dock->setWidget(groups);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    return dock;
}

QIcon TSideBar::Icon(TSideBarGlyph glyph) {
    // The shapes below are laid out in fixed coordinates for a 32-pixel square, the current value
    // of kIconSide.
    QPixmap picture(kIconSide, kIconSide);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 140), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QColor fill(215, 232, 250);
    switch (glyph) {
    case TSideBarGlyph::Clock:
        p.setBrush(fill);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.drawLine(QPointF(16, 16), QPointF(16, 8));
        p.drawLine(QPointF(16, 16), QPointF(22, 19));
        break;
    case TSideBarGlyph::List:
        for (int row = 0; row < 4; ++row) {
            // The rows fall at y = 6, 13, 20 and 27, each a dot at x 5 followed by a line from x
            // 10 to x 27.
            const qreal y = 6 + row * 7;
            p.drawPoint(QPointF(5, y));
            p.drawLine(QPointF(10, y), QPointF(27, y));
        }
        break;
    case TSideBarGlyph::Journal:
        p.setBrush(fill);
        p.drawRect(QRectF(6, 3, 20, 26));
        for (int row = 0; row < 4; ++row)
            p.drawLine(QPointF(10, 9 + row * 5), QPointF(22, 9 + row * 5));
        break;
    case TSideBarGlyph::Channels:
        p.setBrush(fill);
        for (int bar = 0; bar < 4; ++bar) {
            // The bars grow 7, 13, 19 and 25 pixels tall, all ending at y 29; the last one spans x
            // 25 to 29.
            const qreal height = 7 + bar * 6;
            p.drawRect(QRectF(4 + bar * 7, 29 - height, 4, height));
        }
        break;
    case TSideBarGlyph::Inputs:
    case TSideBarGlyph::Outputs: {
        p.setBrush(fill);
        // Inputs puts the block at x 16 to 29 with the arrow running from 2 to 22 into it; Outputs
        // puts the block at x 3 to 16 with the arrow running from 10 to 30 away from it.
        const bool in = glyph == TSideBarGlyph::Inputs;
        p.drawRect(QRectF(in ? 16 : 3, 6, 13, 20));  // the controller's terminal block
        const qreal from = in ? 2 : 10;
        const qreal to = in ? 22 : 30;
        p.drawLine(QPointF(from, 16), QPointF(to, 16));
        // The arrow head is two strokes drawn back from the tip, 5 pixels behind it and 5 above
        // and below.
        p.drawLine(QPointF(to - 5, 11), QPointF(to, 16));
        p.drawLine(QPointF(to - 5, 21), QPointF(to, 16));
        break;
    }
    }
    return QIcon(picture);
}
