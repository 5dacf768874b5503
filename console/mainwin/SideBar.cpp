#include "SideBar.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include <QToolBox>

QDockWidget* TSideBar::Build(QMainWindow& window, const QString& group, const std::vector<TSideBarItem>& items) {
    auto* dock = new QDockWidget(&window);
    dock->setObjectName(QStringLiteral("dxSideBar1"));
    // Part of the window's make-up: it is neither closed nor moved away.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));

    auto* groups = new QToolBox(dock);
    groups->setObjectName(QStringLiteral("SideBarGroups"));
    auto* page = new QToolBar(groups);
    page->setObjectName(QStringLiteral("SideBarMain"));
    page->setOrientation(Qt::Vertical);
    page->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    page->setIconSize(QSize(kIconSide, kIconSide));
    for (const TSideBarItem& item : items) {
        QAction* action = page->addAction(item.Icon, item.Caption);
        action->setObjectName(item.Name);
        QObject::connect(action, &QAction::triggered, dock, [run = item.Action] { run(); });
    }
    groups->addItem(page, group);
    dock->setWidget(groups);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    return dock;
}
