// The buttons of "Инструменты" over the host: one per action in the host's
// order, with caption, icon and tag; a click reaches the plug-in's Execute.
#include "PluginTestSupport.h"

#include "plugins/PluginButtons.h"

#include "WidgetApplication.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

TEST(PluginButtons, OneButtonPerActionAndAClickRunsIt) {
    App();
    TPluginFolder folder;
    const TPluginProbe a(folder.Copy("a.so"));
    const TPluginProbe b(folder.Copy("b.so"));
    TRecordingPluginUi ui;
    TPluginHost host(QDir(folder.ProgramFolder()).filePath("Configurators.ini"), &App(), ui);
    host.LoadPlugins(folder.ProgramFolder());
    QMenu tools(QStringLiteral("Инструменты"));
    AddPluginButtons(tools, host);

    const QList<QAction*> actions = tools.actions();
    ASSERT_EQ(actions.size(), 6);
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->text(), QStringLiteral("%1 %2").arg(i < 3 ? "a" : "b").arg(i % 3 + 1));
        EXPECT_EQ(actions[i]->data().toInt(), i);
        EXPECT_FALSE(actions[i]->icon().isNull());
        EXPECT_EQ(actions[i]->icon().availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    }
    actions[4]->trigger();
    EXPECT_TRUE(a.Journal().filter("execute").isEmpty());
    EXPECT_EQ(b.Journal().filter("execute"), QStringList{"execute 102"});
}

}  // namespace
