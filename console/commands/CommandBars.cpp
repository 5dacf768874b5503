/*
 * Builds a main window's tool bars, menus and actions from the bar and command tables, and keeps
 * them by id and name for later lookup. Build makes the bars first, then every menu that a row
 * opens, then places each row in turn through Place, which puts it in its menu and, where it has
 * one, on its bar. The maps filled along the way serve Action, Run, Menu and Bar, and give
 * SetGroupEnabled the actions of each enabling group.
 */
#include "CommandBars.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace {

// A value outside the four cases falls through to the last return and counts as shown.
bool Shown(TFeature feature, TFeatureSwitches switches) {
    switch (feature) {
    case TFeature::Always: return true;
    case TFeature::Service: return switches.Service;
    case TFeature::Lighting: return switches.Lighting;
    case TFeature::Never: return false;
    }
    return true;
}

}  // namespace

void TCommandBars::Build(const std::vector<TBarRow>& bars, const std::vector<TCommandRow>& rows,
                         TFeatureSwitches features) {
    for (const TBarRow& row : bars) {
        // The break before each bar after the first puts every bar on a row of the window of its
        // own.
        if (!bars_.empty())
            window_.addToolBarBreak();
        QToolBar* bar = window_.addToolBar(row.Title);
        bar->setObjectName(row.Name);
        bar->setMovable(false);
        if (row.TextUnderIcon)
            bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setHidden(row.Hidden);
        bars_[row.Id] = bar;
    }
    // Every menu exists before the rows are placed, so a row may name a menu
    // whose own row comes later in the table.
    for (const TCommandRow& row : rows) {
        if (row.Opens == TMenuId::None)
            continue;
        auto* menu = new QMenu(row.Caption, &window_);
        menu->setObjectName(row.Name);
        menus_[row.Opens] = menu;
    }
    // Names are checked before placing, so a duplicate throws before its own action is made, while
    // the rows placed before it stay in the window.
    for (const TCommandRow& row : rows) {
        if (actions_.contains(row.Name))
            throw std::logic_error("two rows named " + row.Name.toStdString());
        QAction* action = Place(row);
        actions_.insert(row.Name, action);
        if (row.Action)
            runs_.insert(row.Name, row.Action);
        if (row.Enabling)
            groups_.emplace(*row.Enabling, action);
        // A hidden row is still placed in full; only its action is made invisible, so the window
        // can show it later.
        if (row.Hidden || !Shown(row.Feature, features))
            action->setVisible(false);
    }
}

QAction* TCommandBars::Place(const TCommandRow& row) {
    if (row.Widget)
        return PlaceWidget(row);
    QAction* action = PlaceInMenu(row);
    action->setObjectName(row.Name);
    action->setShortcut(row.Shortcut);
    // Check and radio rows both become checkable; only radio rows also join a group below.
    if (row.Kind != TItemKind::Button) {
        action->setCheckable(true);
        action->setChecked(row.Checked);
    }
    if (row.Kind == TItemKind::Radio) {
        // The group is keyed by the row's menu, so the radio items of one menu exclude each other
        // and those of different menus do not.
        QActionGroup*& group = radioGroups_[row.Menu];
        if (!group)
            group = new QActionGroup(&window_);
        group->addAction(action);
    }
    // The lambda holds its own copy of the row's function, so the handler lives on after the rows
    // table is gone.
    if (row.Action)
        QObject::connect(action, &QAction::triggered, &window_, [run = row.Action] { run(); });
    // Connected after the start mark is set: the window applies its start
    // state itself.
    if (row.Toggled)
        QObject::connect(action, &QAction::toggled, &window_, row.Toggled);
    if (row.Bar != TBarId::None)
        PlaceOnBar(row, action);
    return action;
}

QAction* TCommandBars::PlaceInMenu(const TCommandRow& row) {
    // Build stores only rows that open a menu, so Menu(None) is null and opens is null for a plain
    // row.
    QMenu* opens = Menu(row.Opens);
    // A menu-bar row is the menu it opens; Place then gives that menu's action the row's name as
    // well.
    if (row.Menu == TMenuId::MenuBar)
        return window_.menuBar()->addMenu(opens);
    QMenu* menu = Menu(row.Menu);
    if (!menu && row.Menu != TMenuId::None)
        throw std::logic_error("no row opens the menu of " + row.Name.toStdString());
    if (menu && row.BeginGroup)
        menu->addSeparator();
    // A row that opens a menu inside another menu is that sub-menu.
    if (menu && opens)
        return menu->addMenu(opens);
    // Reached by plain menu items, by rows that stand only on a bar (Menu None), and by bar
    // buttons with a drop-down, whose menu is attached with setMenu.
    auto* action = new QAction(row.Caption, &window_);
    if (menu)
        menu->addAction(action);
    if (opens)
        action->setMenu(opens);
    return action;
}

void TCommandBars::PlaceOnBar(const TCommandRow& row, QAction* action) {
    QToolBar* bar = StartOnBar(row);
    bar->addAction(action);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)); button && action->menu())
        // A button that does something of its own keeps its drop-down beside it.
        button->setPopupMode(row.Action ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
}

QAction* TCommandBars::PlaceWidget(const TCommandRow& row) {
    // A widget row takes no shortcut, check state or handler; the returned action names it and
    // governs its visibility.
    QAction* action = StartOnBar(row)->addWidget(row.Widget);
    action->setObjectName(row.Name);
    return action;
}

QToolBar* TCommandBars::StartOnBar(const TCommandRow& row) {
    // at throws std::out_of_range for a bar the table did not build, TBarId::None included.
    QToolBar* bar = bars_.at(row.Bar);
    if (row.BeginGroup)
        bar->addSeparator();
    if (row.RightAligned) {
        // The expanding spacer takes the free width and pushes this item and those after it to the
        // bar's right end.
        auto* spacer = new QWidget(bar);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer);
    }
    return bar;
}

QMenu* TCommandBars::Menu(TMenuId menu) const {
    const auto found = menus_.find(menu);
    return found == menus_.end() ? nullptr : found->second;
}

QToolBar* TCommandBars::Bar(TBarId bar) const {
    const auto found = bars_.find(bar);
    return found == bars_.end() ? nullptr : found->second;
}

void TCommandBars::SetGroupEnabled(TConsoleCommand group, bool enabled) {
    // A group with no rows gives an empty range and changes nothing.
    const auto [first, last] = groups_.equal_range(group);
    for (auto it = first; it != last; ++it)
        it->second->setEnabled(enabled);
}
