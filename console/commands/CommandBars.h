// The main window's commands as one table, and the menus and tool bars built
// from it. Every item of the menu bar, its menus and sub-menus, the
// drop-downs and the tool bars is one row: its name, caption, where it
// stands, shortcut, the enabling group it follows and what it does. A new
// command is one row and the opener or handler it calls; a command whose
// action is not built yet has no row.
#pragma once

#include "commands/CommandStates.h"

#include <QHash>
#include <QKeySequence>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

// The menus: the menu bar itself, its menus and sub-menus, and the
// drop-downs of tool-bar buttons.
enum class TMenuId {
    None,
    MenuBar,
    Control,
    Registrators,
    Trends,
    Tools,
    Settings,
    View,
    Help,
    ExportFormats,
    AutoPollPeriods
};

// The tool bars, each on a row of the window of its own.
enum class TBarId { None, Requests, Object, DeviceCommands };

enum class TItemKind {
    Button,
    Check,  // a check mark of its own
    Radio,  // one check mark among the radio items of its menu
};

// A row is shown unless a switch of "Configurators.ini" hides it for the
// whole run.
enum class TFeature {
    Always,
    Service,   // hidden by "DisableExclusive"
    Lighting,  // shown only with "AsunoMode"
    Never,     // in the command set, never shown
};

// Rows are written with designated initialisers that name only what they set:
// every member has its own default, so nothing left out goes uninitialised.
struct TCommandRow {
    QString Name{};  // object name of its action, and of the menu it opens
    QString Caption{};
    TMenuId Menu = TMenuId::None;  // the menu it stands in
    TBarId Bar = TBarId::None;     // the tool bar it stands on
    bool BeginGroup = false;       // a separator before it, in its menu and on its bar
    QKeySequence Shortcut{};
    std::optional<TConsoleCommand> Enabling{};  // the group whose enabled state it follows
    std::function<void()> Action{};             // run when triggered
    TMenuId Opens = TMenuId::None;              // the sub-menu it is, or its button's drop-down
    TItemKind Kind = TItemKind::Button;
    bool Checked = false;                         // a check or radio item's mark at start
    std::function<void(bool checked)> Toggled{};  // a check item's handler, also when set by code
    TFeature Feature = TFeature::Always;
    bool Hidden = false;        // hidden at start; shown by the window when it applies
    bool RightAligned = false;  // pushed to its bar's right end
    QWidget* Widget = nullptr;  // on its bar in place of a button
};

struct TBarRow {
    TBarId Id;
    QString Title;  // also the caption in the tool bars' context menu
    QString Name;
    bool TextUnderIcon = false;
    bool Hidden = false;  // shown from the tool bars' context menu
};

struct TFeatureSwitches {
    bool Service = true;    // not "DisableExclusive"
    bool Lighting = false;  // "AsunoMode"
};

class TCommandBars {
public:
    explicit TCommandBars(QMainWindow& window) : window_(window) {}

    // Raises std::logic_error for a table that cannot be built: two rows of
    // one name, or a row in a menu that no row opens.
    void Build(const std::vector<TBarRow>& bars, const std::vector<TCommandRow>& rows, TFeatureSwitches features);

    // A row's action by its name; null for none.
    QAction* Action(const QString& name) const { return actions_.value(name); }
    // What a row runs when triggered, for another control that runs the
    // same; empty for none.
    std::function<void()> Run(const QString& name) const { return runs_.value(name); }
    QMenu* Menu(TMenuId menu) const;
    QToolBar* Bar(TBarId bar) const;
    // Every item of the enabling group, menus included.
    void SetGroupEnabled(TConsoleCommand group, bool enabled);

private:
    QAction* Place(const TCommandRow& row);
    QAction* PlaceInMenu(const TCommandRow& row);
    void PlaceOnBar(const TCommandRow& row, QAction* action);
    QAction* PlaceWidget(const TCommandRow& row);
    // The bar of the row, with its separator and right-alignment spacer.
    QToolBar* StartOnBar(const TCommandRow& row);

    QMainWindow& window_;
    std::map<TMenuId, QMenu*> menus_;
    std::map<TBarId, QToolBar*> bars_;
    std::map<TMenuId, QActionGroup*> radioGroups_;  // one exclusive group per menu
    QHash<QString, QAction*> actions_;
    QHash<QString, std::function<void()>> runs_;
    std::multimap<TConsoleCommand, QAction*> groups_;
};
