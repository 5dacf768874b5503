// The main window's commands, offscreen: the link's enabling reaching menus
// and buttons, the order of the menu "Управление", the device commands
// without a menu, and every command named once and placed.
#include "SampleWindowTest.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test below builds its own rig over the fixture's folder and closes its window at the end.
class MainWindowCommands : public TSampleWindowTest {};

TEST_F(MainWindowCommands, LinkEnablingReachesMenusAndButtons) {
    // Names station "1" on the command line; the rig turns the start timer off, so StartTimerTimer
    // runs the start-up by hand.
    TMainWindowRig rig(folder, {"1"});
    rig.window->show();
    rig.window->StartTimerTimer();
    ILinkHostUi& ui = rig.window->LinkUi();
    const TMenuId menus[] = {TMenuId::Control, TMenuId::Tools, TMenuId::Settings, TMenuId::View, TMenuId::Help};
    // With view commands off, the titles of all five listed menus must be disabled, and so must
    // the two named buttons; switching them back on below must re-enable every one of them.
    ui.EnableViewCommands(false);
    for (const TMenuId menu : menus)
        EXPECT_FALSE(rig.window->Menu(menu)->menuAction()->isEnabled())
            << rig.window->Menu(menu)->title().toStdString();
    EXPECT_FALSE(rig.window->Command("dxBarButton1")->isEnabled());
    EXPECT_FALSE(rig.window->Command("dxBarButton63")->isEnabled());
    // Stop and Refresh get opposite flags, so the test can see that each button follows only its
    // own flag: dxBarLargeButton2 is on for Stop and dxBarLargeButton3 is off for Refresh.
    ui.SetToolButtonEnabled(TToolButton::Stop, true);
    ui.SetToolButtonEnabled(TToolButton::Refresh, false);
    EXPECT_TRUE(rig.window->Command("dxBarLargeButton2")->isEnabled());
    EXPECT_FALSE(rig.window->Command("dxBarLargeButton3")->isEnabled());
    ui.EnableViewCommands(true);
    for (const TMenuId menu : menus)
        EXPECT_TRUE(rig.window->Menu(menu)->menuAction()->isEnabled()) << rig.window->Menu(menu)->title().toStdString();
    EXPECT_TRUE(rig.window->Command("dxBarButton1")->isEnabled());
    EXPECT_TRUE(ui.ContinuousButtonDown());  // "Непрерывно" is checked at start
    // Choosing a fixed poll period must release the "Непрерывно" button that was down.
    rig.window->findChild<QAction*>("AutoPollPeriod1")->trigger();
    EXPECT_FALSE(ui.ContinuousButtonDown());
    rig.window->close();
}

TEST_F(MainWindowCommands, ControlMenuInItsOrder) {
    TMainWindowRig rig(folder, {});
    QStringList items;
    // Walks the actions in menu order and writes "-" for each separator, so separators are
    // compared in place too; only the "Тренды" submenu is expanded, indented by two spaces, and
    // any other submenu shows up by its title alone.
    for (QAction* action : rig.window->Menu(TMenuId::Control)->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->menu() && action->text() == "Тренды")
            for (QAction* trend : action->menu()->actions())
                items << QStringLiteral("  ") + trend->text();
    }
    EXPECT_EQ(items, QStringList({"Дата и время",
                                  "Синхронизация по серверам",
                                  "Дата и время на ИТВ",
                                  "Установка времени на ИТВ",
                                  "-",
                                  "Параметры и статистика",
                                  "Смена пароля",
                                  "-",
                                  "Дискретные вводы",
                                  "Дискретные выводы",
                                  "-",
                                  "AT-команды",
                                  "-",
                                  "Регистраторы",
                                  "-",
                                  "Тренды",
                                  "  Качество сигнала",
                                  "  Свободно оперативной памяти",
                                  "  Свободно дискового пространства",
                                  "-",
                                  "Удалённое обновление",
                                  "-",
                                  "Состояние каналов",
                                  "-",
                                  "Экспресс-параметрирование для стенда",
                                  "Периодический перезапуск",
                                  "Информация о состоянии",
                                  "-",
                                  "Горячий перезапуск",
                                  "Переключение SIM-карты",
                                  "-",
                                  "АСУ НО",
                                  "АСУ НО Расписание",
                                  "-",
                                  "Холодный перезапуск"}));
    rig.window->close();
}

TEST_F(MainWindowCommands, DeviceCommandsWithoutMenuWaitOnAHiddenToolBar) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    // The bar is found by object name; it starts hidden with five actions and is shown only
    // through the toggle in the window's context menu.
    auto* bar = rig.window->findChild<QToolBar*>("DeviceCommandsBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->actions().size(), 5);
    // createPopupMenu returns a menu the caller owns, hence the unique_ptr.
    std::unique_ptr<QMenu> context(rig.window->createPopupMenu());
    QAction* toggle = nullptr;
    for (QAction* action : context->actions())
        if (action->text() == "Команды устройства")
            toggle = action;
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    EXPECT_TRUE(bar->isVisible());
    // Over TCP the userware start only says it needs the serial port.
    rig.window->Command("dxBarButtonStartApp")->trigger();
    EXPECT_TRUE(rig.window->findChild<QPlainTextEdit*>("LogListBox")
                    ->toPlainText()
                    .contains("Запуск клиентского ПО возможен только через COM-порт."));
    rig.window->close();
}

// Every command of the main window has a name of its own and stands in a
// menu or on a tool bar.
TEST_F(MainWindowCommands, EveryCommandIsNamedOnceAndPlaced) {
    // Written before the rig is built, so the window starts with TCP port type 4 and AsunoMode on.
    folder.WriteIni("[Others]\nGlobalPortTyp=4\nAsunoMode=1\n");
    TMainWindowRig rig(folder, {});
    QStringList names;
    for (QAction* action : rig.window->findChildren<QAction*>()) {
        // Separators and actions without an object name are skipped; only named commands have to
        // be unique and placed.
        if (action->isSeparator() || action->objectName().isEmpty())
            continue;
        names << action->objectName();
        // associatedObjects holds the menus and tool bars the action was added to; an empty list
        // means the command stands nowhere.
        EXPECT_FALSE(action->associatedObjects().isEmpty()) << action->objectName().toStdString();
    }
    // A repeated name makes the set smaller than the list: for example, 40 names with one repeated
    // give a set of 39 and fail the check, and the message lists every name.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << names.join(' ').toStdString();
    EXPECT_EQ(rig.window->Menu(TMenuId::Control)->title(), "Управление");
}

}  // namespace
