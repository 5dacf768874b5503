// Every child window the main window opens, against tc65sim: each has a
// minimum size, opens with its title bar inside the frame, and under the
// three arrangements no widget is drawn over another or cut off by its
// window. The frame scrolls to a child larger than itself; the main window
// takes its first place on the screen. The side bar's items open what their
// menu commands open.
#include "MainWinTestSupport.h"

#include "SimProcess.h"

#include <QDialog>
#include <QDockWidget>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QByteArray kScenario =
    R"({"station": {"address": "1AAA", "netId": 1, "type": 10},
        "controller": {"password": 24681357, "params": {"35": "3.10.1"}}})";

// What is wrong with the widgets our layouts place under root: two of one
// layout that overlap, or one that sticks out of its parent.
QStringList LayoutFaults(const QWidget* root) {
    QStringList faults;
    const auto describe = [](const QWidget* w) {
        return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), w->objectName());
    };
    QList<QWidget*> parents = root->findChildren<QWidget*>();
    parents << const_cast<QWidget*>(root);
    for (const QWidget* parent : parents) {
        const QLayout* layout = parent->layout();
        if (!layout || !parent->isVisible())
            continue;
        QList<const QWidget*> placed;
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && layout->indexOf(const_cast<QWidget*>(child)) >= 0)
                placed << child;
        for (qsizetype i = 0; i < placed.size(); ++i) {
            if (!parent->rect().contains(placed[i]->geometry()))
                faults << describe(placed[i]) + " sticks out of " + describe(parent);
            for (qsizetype j = i + 1; j < placed.size(); ++j)
                if (placed[i]->geometry().intersects(placed[j]->geometry()))
                    faults << describe(placed[i]) + " overlaps " + describe(placed[j]);
        }
    }
    return faults;
}

// Accepts the next modal dialog (the events' interval dialog) once it is up.
void AcceptNextDialog(int triesLeft = 500) {
    QTimer::singleShot(10, [triesLeft] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
        else if (triesLeft > 0)
            AcceptNextDialog(triesLeft - 1);
    });
}

// The main window shown on the sample station, whose routes reach a
// simulator, with the settings given.
struct TStartedWindow {
    explicit TStartedWindow(const QByteArray& ini) {
        App();
        QString error;
        started = sim.Start(TSimProcess::Program(), {"--tcp", "0"}, kScenario, error);
        startError = error.toStdString();
        folder.WriteSampleTables(QStringLiteral("127.0.0.1"), sim.Port());
        folder.WriteIni(ini);
        rig = std::make_unique<TMainWindowRig>(folder, QStringList{"1"});
        rig->passwordAnswer = 24681357;
        rig->window->show();
        rig->window->StartTimerTimer();
    }

    TSimProcess sim;
    bool started = false;
    std::string startError;
    TProgramFolder folder;
    std::unique_ptr<TMainWindowRig> rig;
};

TEST(ChildWindows, FitTheFrameUnderEveryArrangement) {
    TStartedWindow started("[Others]\nGlobalPortTyp=4\nAsunoMode=1\n");
    ASSERT_TRUE(started.started) << started.startError;
    TMainWindowRig& rig = *started.rig;
    QMdiArea* area = rig.window->MdiArea();

    for (const char* command : {"N10", "dxBarButtonParams", "dxBarButtonRegAll", "dxBarButtonAsunoShedule"}) {
        SCOPED_TRACE(command);
        if (QStringLiteral("dxBarButtonRegAll") == command)
            AcceptNextDialog();
        const qsizetype before = area->subWindowList().size();
        rig.window->Command(command)->trigger();
        ASSERT_EQ(area->subWindowList().size(), before + 1) << rig.boxes.Shown().size();
        QMdiSubWindow* child = area->subWindowList().last();
        child->showNormal();  // some open maximised; their normal place counts too
        EXPECT_GE(child->x(), 0);
        EXPECT_GE(child->y(), 0);
        EXPECT_FALSE(child->minimumSizeHint().isEmpty());
    }
    // A child larger than the frame makes the frame scroll; the schedule
    // window fits itself to the frame and scrolls its own content instead.
    const QRect schedule = area->subWindowList().last()->geometry();
    EXPECT_TRUE(area->viewport()->rect().contains(schedule) ||
                area->horizontalScrollBar()->maximum() + area->verticalScrollBar()->maximum() > 0);

    for (const char* arrangement : {"N29", "N30", "dxBarButton35"}) {
        SCOPED_TRACE(arrangement);
        rig.window->Command(arrangement)->trigger();
        QApplication::processEvents();
        const auto children = area->subWindowList();
        for (QMdiSubWindow* child : children) {
            SCOPED_TRACE(child->windowTitle().toStdString());
            EXPECT_GE(child->width(), child->minimumSizeHint().width());
            EXPECT_GE(child->height(), child->minimumSizeHint().height());
            const QStringList faults = LayoutFaults(child->widget());
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            // A tiled child that can be as wide (or as high) as the frame is
            // no wider (higher): its close button is not under a scroll bar.
            const QSize room = area->viewport()->size();
            if (QStringLiteral("N30") == arrangement && child->minimumSizeHint().width() <= room.width()) {
                EXPECT_LE(child->geometry().right(), room.width());
            }
            if (QStringLiteral("dxBarButton35") == arrangement && child->minimumSizeHint().height() <= room.height()) {
                EXPECT_LE(child->geometry().bottom(), room.height());
            }
        }
        // A cascade overlaps the windows by design, and so do tiles too long
        // for the frame; no window covers the title bar of one under it.
        const auto stack = area->subWindowList(QMdiArea::StackingOrder);
        for (qsizetype i = 0; i < stack.size(); ++i) {
            const QRect title(stack[i]->geometry().topLeft(),
                              QSize(stack[i]->width(), stack[i]->widget()->geometry().top()));
            for (qsizetype above = i + 1; above < stack.size(); ++above)
                EXPECT_FALSE(title.intersects(stack[above]->geometry()))
                    << stack[i]->windowTitle().toStdString() << " under " << stack[above]->windowTitle().toStdString();
        }
    }
    rig.window->close();
}

TEST(ChildWindows, SideBarItemsOpenWhatTheirMenuCommandsOpen) {
    TStartedWindow started("[Others]\nGlobalPortTyp=4\n");
    ASSERT_TRUE(started.started) << started.startError;
    TMainWindowRig& rig = *started.rig;

    auto* dock = rig.window->findChild<QDockWidget*>("dxSideBar1");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(rig.window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    auto* groups = dock->findChild<QToolBox*>();
    ASSERT_EQ(groups->count(), 1);
    EXPECT_EQ(groups->itemText(0), "Основные");
    auto* items = dock->findChild<QToolBar*>();
    EXPECT_EQ(items->iconSize(), QSize(32, 32));
    EXPECT_EQ(items->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    // A request greys the menus, not the side bar.
    rig.window->LinkUi().EnableViewCommands(false);
    for (QAction* item : items->actions())
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    rig.window->LinkUi().EnableViewCommands(true);

    struct TItem {
        const char* sideBar;
        const char* menu;
        QString caption;
    };
    const TItem expected[] = {
        {"SideBarDateTime", "N10", "Дата и время"},
        {"SideBarParams", "dxBarButtonParams", "Параметры и статистика"},
        {"SideBarRegAll", "dxBarButtonRegAll", "Все регистраторы"},
        {"SideBarChannels", "dxbChannelsState", "Состояние каналов"},
        {"SideBarDiscretsIn", "dxBarButtonDiscretsIn", "Дискретные вводы"},
        {"SideBarDiscretsOut", "dxBarButtonDiscretsOut", "Дискретные выводы"},
    };
    ASSERT_EQ(items->actions().size(), std::size(expected));
    QMdiArea* area = rig.window->MdiArea();
    // What a command opened: the new child's class and caption.
    const auto opens = [&](QAction* command, bool interval) {
        if (interval)
            AcceptNextDialog();
        const qsizetype before = area->subWindowList().size();
        command->trigger();
        if (area->subWindowList().size() != before + 1)
            return QString("nothing");
        const QMdiSubWindow* child = area->subWindowList().last();
        const QString opened = QLatin1String(child->widget()->metaObject()->className()) + " " + child->windowTitle();
        rig.window->Command("N34")->trigger();  // the next one opens anew
        return opened;
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TItem& item = expected[i];
        SCOPED_TRACE(item.sideBar);
        QAction* side = items->actions()[qsizetype(i)];
        EXPECT_EQ(side->objectName(), item.sideBar);
        EXPECT_EQ(side->text(), item.caption);
        EXPECT_FALSE(side->icon().isNull());
        const bool interval = QLatin1String(item.menu) == "dxBarButtonRegAll";
        const QString fromMenu = opens(rig.window->Command(item.menu), interval);
        EXPECT_NE(fromMenu, "nothing");
        if (interval) {  // the events window takes the item's caption
            EXPECT_TRUE(fromMenu.endsWith(" " + item.caption)) << fromMenu.toStdString();
        }
        EXPECT_EQ(opens(side, interval), fromMenu);
    }
    EXPECT_TRUE(rig.boxes.Shown().empty());
    rig.window->close();
}

TEST(ChildWindows, MainWindowTakesItsFirstPlaceOnTheScreen) {
    App();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QByteArray ini;
        std::optional<QRect> bounds;  // nothing: the first-start place
    } cases[] = {
        {"no saved place", "", std::nullopt},
        {"saved on the screen", "[View]\nLeft=20\nTop=30\nWidth=500\nHeight=400\n", QRect(20, 30, 500, 400)},
        {"saved off every screen", "[View]\nLeft=5000\nTop=4000\nWidth=500\nHeight=400\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProgramFolder folder;
        folder.WriteIni("[Others]\nGlobalPortTyp=4\n" + c.ini);
        TMainWindowRig rig(folder, {});
        rig.window->show();
        const QRect bounds(rig.window->pos(), rig.window->size());
        if (c.bounds) {
            EXPECT_EQ(bounds, *c.bounds);
        } else {
            EXPECT_TRUE(screen.contains(bounds));
            EXPECT_GT(bounds.top(), screen.top());
            EXPECT_GE(bounds.width(), screen.width() / 2);
            EXPECT_GE(bounds.height(), screen.height() / 2);
        }
        rig.window->close();
    }
}

}  // namespace
