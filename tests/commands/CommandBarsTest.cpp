// The menus and tool bars built from a command table: places, separators,
// drop-downs, check and radio items, the feature switches and the enabling
// groups, on a small table.
#include "WidgetApplication.h"
#include "commands/CommandBars.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Turns each action into its text, with a separator shown as "|", so that menus and bars can be
// compared as plain string lists.
QStringList Captions(const QList<QAction*>& actions) {
    QStringList captions;
    for (const QAction* action : actions)
        captions << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return captions;
}

// TApplicationFirst is a base class, so it is constructed before every member below, the main
// window included.
class CommandBarsTest : public ::testing::Test, TApplicationFirst {
protected:
    // Both tests build against the same two bar rows, with object names First and Second, which
    // the checks below read back.
    void Build(std::vector<TCommandRow> rows, TFeatureSwitches features = {}) {
        const std::vector<TBarRow> barRows = {{TBarId::Requests, "Первая", "First", true, false},
                                              {TBarId::Object, "Вторая", "Second", false, true}};
        bars.Build(barRows, rows, features);
    }

    QMainWindow window;
    // The bars take the window by reference, so the window is declared first and is therefore
    // built first.
    TCommandBars bars{window};
    // Holds the names of the handlers that ran, appended by the handlers that run() makes.
    QStringList ran;
    // Holds each value a Check row's Toggled handler received, in order.
    std::vector<bool> toggles;
    // Placed on the Object bar by the widget row "w".
    QLabel label{"метка"};
};

TEST_F(CommandBarsTest, RowsTakeTheirPlacesInOrder) {
    // run(name) makes a handler that appends name to ran, so the test can see which action was
    // triggered.
    auto run = [this](const char* name) { return [this, name] { ran << name; }; };
    Build({
        {.Name = "mA",
         .Caption = "А",
         .Menu = TMenuId::MenuBar,
         .Enabling = TConsoleCommand::MenuControl,
         .Opens = TMenuId::Control},
        {.Name = "a1", .Caption = "а1", .Menu = TMenuId::Control, .Action = run("a1")},
        // the sub-menu's items may come before its own row
        {.Name = "s1", .Caption = "с1", .Menu = TMenuId::Registrators, .Action = run("s1")},
        {.Name = "sub",
         .Caption = "Подменю",
         .Menu = TMenuId::Control,
         .BeginGroup = true,
         .Opens = TMenuId::Registrators},
        {.Name = "a2", .Caption = "а2", .Menu = TMenuId::Control, .Feature = TFeature::Lighting},
        {.Name = "a3", .Caption = "а3", .Menu = TMenuId::Control, .Feature = TFeature::Service},
        {.Name = "b1",
         .Caption = "к1",
         .Bar = TBarId::Requests,
         .Shortcut = Qt::Key_F5,
         .Enabling = TConsoleCommand::Refresh,
         .Action = run("b1")},
        {.Name = "b2", .Caption = "к2", .Bar = TBarId::Requests, .BeginGroup = true, .Opens = TMenuId::ExportFormats},
        {.Name = "b3",
         .Caption = "к3",
         .Bar = TBarId::Requests,
         .Action = run("b3"),
         .Opens = TMenuId::AutoPollPeriods},
        {.Name = "r0", .Caption = "р0", .Menu = TMenuId::AutoPollPeriods, .Kind = TItemKind::Radio, .Checked = true},
        {.Name = "r1", .Caption = "р1", .Menu = TMenuId::AutoPollPeriods, .Kind = TItemKind::Radio},
        {.Name = "x", .Caption = "ф", .Menu = TMenuId::ExportFormats, .Feature = TFeature::Never},
        {.Name = "c",
         .Caption = "флажок",
         .Menu = TMenuId::ExportFormats,
         .Kind = TItemKind::Check,
         .Checked = true,
         .Toggled = [this](bool on) { toggles.push_back(on); }},
        {.Name = "w", .Bar = TBarId::Object, .Widget = &label},
        {.Name = "right", .Caption = "справа", .Bar = TBarId::Object, .Hidden = true, .RightAligned = true},
    });
    window.show();

    EXPECT_EQ(Captions(window.menuBar()->actions()), QStringList{"А"});
    // The separator comes from sub's BeginGroup and sits before it; a2 is still listed though
    // hidden, because a hidden row keeps its action in the menu.
    EXPECT_EQ(Captions(bars.Menu(TMenuId::Control)->actions()), (QStringList{"а1", "|", "Подменю", "а2", "а3"}));
    // sub's Opens attaches the Registrators menu even though s1, its item, comes earlier in the
    // table.
    EXPECT_EQ(bars.Action("sub")->menu(), bars.Menu(TMenuId::Registrators));
    EXPECT_EQ(Captions(bars.Menu(TMenuId::Registrators)->actions()), QStringList{"с1"});
    bars.Action("s1")->trigger();
    EXPECT_EQ(ran, QStringList{"s1"});

    // The default switches: service rows shown, lighting rows not.
    EXPECT_FALSE(bars.Action("a2")->isVisible());
    EXPECT_TRUE(bars.Action("a3")->isVisible());
    EXPECT_FALSE(bars.Action("x")->isVisible());

    QToolBar* first = bars.Bar(TBarId::Requests);
    EXPECT_EQ(first->objectName(), "First");
    EXPECT_EQ(first->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // b2's BeginGroup puts the separator before it, as it does in menus.
    EXPECT_EQ(Captions(first->actions()), (QStringList{"к1", "|", "к2", "к3"}));
    EXPECT_EQ(bars.Action("b1")->shortcut(), QKeySequence(Qt::Key_F5));
    auto* save = qobject_cast<QToolButton*>(first->widgetForAction(bars.Action("b2")));
    auto* poll = qobject_cast<QToolButton*>(first->widgetForAction(bars.Action("b3")));
    // b2 has only Opens, so its button drops the menu at once; b3 has both an Action and Opens, so
    // its button runs the action and keeps the menu behind an arrow.
    EXPECT_EQ(save->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(poll->popupMode(), QToolButton::MenuButtonPopup);

    // Triggering r1 unchecks r0, so the Radio rows of one menu form an exclusive group.
    bars.Action("r1")->trigger();
    EXPECT_FALSE(bars.Action("r0")->isChecked());
    EXPECT_TRUE(bars.Action("r1")->isChecked());
    // c starts checked through .Checked without calling Toggled; only the later change reaches the
    // handler.
    EXPECT_TRUE(toggles.empty()) << "the start mark runs no handler";
    bars.Action("c")->setChecked(false);
    EXPECT_EQ(toggles, std::vector<bool>{false});

    QToolBar* second = bars.Bar(TBarId::Object);
    // The Object bar is built hidden, and the widget row puts the label itself on it.
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(second->widgetForAction(bars.Action("w")), &label);
    EXPECT_FALSE(bars.Action("right")->isVisible());

    // A disabled group disables every action whose Enabling names it: MenuControl reaches the
    // Control menu through the mA row, Refresh reaches b1, and b3 stays enabled because it has no
    // Enabling.
    bars.SetGroupEnabled(TConsoleCommand::MenuControl, false);
    bars.SetGroupEnabled(TConsoleCommand::Refresh, false);
    EXPECT_FALSE(bars.Menu(TMenuId::Control)->menuAction()->isEnabled());
    EXPECT_FALSE(bars.Action("b1")->isEnabled());
    EXPECT_TRUE(bars.Action("b3")->isEnabled());
}

// Passed switches reverse the defaults: lighting rows are shown and service rows are hidden.
TEST_F(CommandBarsTest, FeatureSwitchesHideTheirRows) {
    Build({{.Name = "mA", .Caption = "А", .Menu = TMenuId::MenuBar, .Opens = TMenuId::Control},
           {.Name = "light", .Caption = "о", .Menu = TMenuId::Control, .Feature = TFeature::Lighting},
           {.Name = "service", .Caption = "с", .Menu = TMenuId::Control, .Feature = TFeature::Service}},
          {.Service = false, .Lighting = true});
    window.show();
    EXPECT_TRUE(bars.Action("light")->isVisible());
    EXPECT_FALSE(bars.Action("service")->isVisible());
}

// Build throws std::logic_error for a repeated Name and for a row whose Menu is opened by no row.
TEST_F(CommandBarsTest, TablesThatCannotBeBuiltAreRefused) {
    const std::vector<std::vector<TCommandRow>> tables = {
        {{.Name = "same", .Caption = "1"}, {.Name = "same", .Caption = "2"}},
        {{.Name = "orphan", .Caption = "1", .Menu = TMenuId::Settings}},
    };
    for (const auto& rows : tables) {
        // Each table gets its own window and bars, so one refused build cannot affect the next.
        QMainWindow other;
        TCommandBars otherBars(other);
        // The first row's name is streamed so that a failure says which table it was.
        EXPECT_THROW(otherBars.Build({}, rows, {}), std::logic_error) << rows[0].Name.toStdString();
    }
}

}  // namespace
