// The main window with the test plug-in in its "TC65" folder, offscreen:
// the buttons of "Инструменты", the notifications on "Обновить" without a
// child and after an auto-poll tick, EnableHost, and a busy plug-in holding
// the close until it reports free.
#include "MainWinTestSupport.h"

#include "TestPlugin.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

class MainWindowPlugins : public ::testing::Test {
protected:
    // Creates the application object first, then writes the settings file, so every test's rig
    // starts from the same settings.
    void SetUp() override {
        App();
        folder.WriteIni("[Others]\nGlobalPortTyp=4\n");
    }
    QString Copy(const QString& name) { return CopyTestPlugin(folder.Path(), name); }
    TProgramFolder folder;
};

TEST_F(MainWindowPlugins, ToolsMenuHoldsEveryActionAndAClickRunsIt) {
    // b.so is copied before A.so, yet the expected captions list A's three actions first: the menu
    // order does not follow the copy order.
    const TPluginProbe b(Copy("b.so"));
    const TPluginProbe a(Copy("A.so"));
    TMainWindowRig rig(folder, {});
    QStringList captions;
    for (QAction* action : rig.window->Menu(TMenuId::Tools)->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList{"A 1", "A 2", "A 3", "b 1", "b 2", "b 3"}));
    // Index 1 is "A 2", so only plug-in a should log an execute, and b's journal stays empty.
    rig.window->Menu(TMenuId::Tools)->actions()[1]->trigger();
    EXPECT_EQ(a.Journal().filter("execute"), QStringList{"execute 102"});
    EXPECT_TRUE(b.Journal().filter("execute").isEmpty());
    EXPECT_EQ(a.Journal().first(), "init app");  // the application object was handed over
}

TEST_F(MainWindowPlugins, RefreshWithoutChildAndAutoPollTickNotify) {
    const TPluginProbe a(Copy("a.so"));
    TMainWindowRig rig(folder, {});
    rig.window->show();
    // No child window is open, so "Обновить" goes to the plug-in as a single notification.
    rig.window->Command("dxBarLargeButton3")->trigger();
    EXPECT_EQ(a.Journal().filter("notify"), QStringList{"notify 11 0"});

    rig.window->Command("dxBarLargeButton1")->trigger();  // "Автоопрос", continuous
    // The auto-poll tick arrives through the event loop, so the test polls the journal instead of
    // checking at once.
    EXPECT_TRUE(WaitUntil([&] { return a.Journal().contains("notify 13 0"); }));
    rig.window->Command("dxBarLargeButton2")->trigger();  // "Стоп"
}

TEST_F(MainWindowPlugins, EnableHostDisablesAndEnablesTheWindow) {
    const TPluginProbe a(Copy("a.so"));
    TMainWindowRig rig(folder, {});
    // The calls below dereference the host, so the test stops here if the plug-in never received
    // one.
    IProjectHost* host = a.Host();
    ASSERT_NE(host, nullptr);
    host->Vtbl->EnableHost(host, PROJECT_HOST_DISABLE);
    EXPECT_FALSE(rig.window->isEnabled());
    host->Vtbl->EnableHost(host, PROJECT_HOST_ENABLE);
    EXPECT_TRUE(rig.window->isEnabled());
    const void* path = nullptr;
    // A result of 0 means success, and the value written to path is read as a UTF-8 string.
    EXPECT_EQ(host->Vtbl->GetHostValue(host, PROJECT_HOST_SETTINGS_PATH, &path), 0);
    EXPECT_EQ(QString::fromUtf8(static_cast<const char*>(path)), DeskSettingsPath(folder.Path()));
}

TEST_F(MainWindowPlugins, BusyPluginHoldsTheCloseUntilItIsFree) {
    const TPluginProbe a(Copy("a.so"));
    const TPluginProbe b(Copy("b-busy.so"));
    TMainWindowRig rig(folder, {});
    rig.window->show();
    EXPECT_FALSE(rig.window->close());
    EXPECT_TRUE(rig.window->isVisible());
    // The free plug-in a is already released on the refused close, while the busy b is not.
    EXPECT_EQ(a.Journal().filter("release"), QStringList{"release 0"});
    EXPECT_TRUE(b.Journal().filter("release").isEmpty());

    // The close is asked again every 100 ms; the released plug-in hears no more.
    EXPECT_TRUE(WaitUntil([&] { return b.Journal().filter("isbusy").size() >= 3; }));
    rig.window->Command("dxBarLargeButton3")->trigger();
    // Once a is released it no longer hears "Обновить", and only b receives the notification.
    EXPECT_TRUE(a.Journal().filter("notify").isEmpty());
    EXPECT_EQ(b.Journal().filter("notify"), QStringList{"notify 11 0"});
    EXPECT_TRUE(rig.window->isVisible());

    // Once b reports free, the next retry lets the close through: b is released and the settings
    // file is written.
    b.SetBusy(false);
    EXPECT_TRUE(WaitUntil([&] { return !rig.window->isVisible(); }));
    EXPECT_EQ(b.Journal().filter("release"), QStringList{"release 0"});
    EXPECT_TRUE(QFile::exists(DeskSettingsPath(folder.Path())));
}

}  // namespace
