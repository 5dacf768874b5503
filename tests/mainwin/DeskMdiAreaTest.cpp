// The frame of child windows, offscreen: "Закрыть все" leaving busy
// children open, tiling beside a scroll bar, a window of fixed size beside
// a maximised one, and every arrangement keeping each child whole and
// reachable.
#include "ArrangedChildren.h"
#include "SampleWindowTest.h"

#include "devices/DeviceWindow.h"
#include "mainwin/DeskMdiArea.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ChildWindowFrame : public TSampleWindowTest {};

TEST_F(ChildWindowFrame, CloseAllLeavesBusyChildrenOpen) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    struct Stubborn : QWidget {
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    QMdiArea* area = rig.window->MdiArea();
    area->addSubWindow(new QWidget)->show();
    area->addSubWindow(new Stubborn)->show();
    area->addSubWindow(new QWidget)->show();
    rig.window->Command("N34")->trigger();
    WaitUntil([&] { return area->subWindowList().size() == 1; }, 2000);
    EXPECT_EQ(area->subWindowList().size(), 1);

    area->addSubWindow(new QWidget)->show();
    rig.window->Command("N30")->trigger();  // one above the other
    const auto children = area->subWindowList();
    EXPECT_EQ(children[0]->width(), area->viewport()->width());
    EXPECT_EQ(children[1]->y(), children[0]->height());
    rig.window->Command("N34")->trigger();
}

// Tiled children that run past the frame bring a scroll bar; they are
// tiled again beside it, so no close button ends up under it.
TEST(DeskMdiArea, TilingLeavesRoomForTheScrollBar) {
    App();
    for (const TTileDirection direction : {TTileDirection::TopToBottom, TTileDirection::LeftToRight}) {
        const bool vertical = direction == TTileDirection::TopToBottom;
        SCOPED_TRACE(vertical);
        TDeskMdiArea area;
        area.resize(600, 400);
        area.show();
        for (int i = 0; i < 3; ++i) {
            auto* content = new QWidget;
            content->setMinimumSize(250, 250);
            area.addSubWindow(content)->show();
        }
        area.Tile(direction);
        QApplication::processEvents();
        const QSize room = area.viewport()->size();
        for (QMdiSubWindow* child : area.subWindowList()) {
            if (vertical) {
                EXPECT_LE(child->geometry().right(), room.width());
            } else {
                EXPECT_LE(child->geometry().bottom(), room.height());
            }
        }
    }
}

// A window of fixed size opened while another child is maximised keeps its
// size, however it becomes the active one, and the maximised one stays so.
TEST_F(ChildWindowFrame, FixedWindowKeepsItsSizeBesideAMaximisedOne) {
    TMainWindowRig rig(folder, {});
    rig.window->setGeometry(0, 0, 1000, 700);
    rig.window->show();
    QMdiArea* area = rig.window->MdiArea();
    QMdiSubWindow* large = area->addSubWindow(new QWidget);
    large->showMaximized();
    auto* content = new TDeviceWindow({rig.window->Link(), rig.boxes});
    auto* text = new QLabel(QStringLiteral("Новый пароль"));
    text->setFixedSize(320, 160);
    (new QVBoxLayout(content))->addWidget(text);
    QMdiSubWindow* fixed = ShowFixedDeviceWindow(*area, content);
    const std::function<void()> activations[] = {
        [] {},
        [&] {
            area->setActiveSubWindow(large);
            area->setActiveSubWindow(fixed);
        },
        [&] { area->activateNextSubWindow(); },
    };
    for (size_t i = 0; i < std::size(activations); ++i) {
        SCOPED_TRACE(i);
        activations[i]();
        QApplication::processEvents();
        EXPECT_FALSE(fixed->isMaximized());
        EXPECT_EQ(content->size(), content->sizeHint());
        EXPECT_LT(fixed->width(), content->width() + 40) << "no frame much larger than its content";
        EXPECT_LT(fixed->height(), content->height() + 60);
    }
    EXPECT_TRUE(large->isMaximized());
    rig.window->close();
}

// Every arrangement keeps each child at or above its minimum size (a window
// of fixed size at its size) and inside the area, which scrolls to the
// children that cannot all fit. Cascaded, a window keeps at least half the
// area: it is not shrunk to its size hint.
TEST(DeskMdiArea, ArrangementsKeepEveryChildWholeAndReachable) {
    App();
    struct TSet {
        const char* name;
        std::vector<TChildSize> children;
    } sets[] = {
        {"a parameter window and four small ones",
         {{QSize(460, 300)}, {QSize(140, 100)}, {QSize(140, 100)}, {QSize(140, 100)}, {QSize(140, 100)}}},
        {"fixed among sizeable", {{QSize(300, 180), true}, {QSize(200, 150)}, {QSize(200, 150)}}},
        {"more than fit", {{QSize(300, 250)}, {QSize(300, 250)}, {QSize(300, 250)}, {QSize(300, 250)}}},
    };
    for (const TSet& set : sets) {
        for (const auto& [arrangement, arrange] : kArrangements) {
            SCOPED_TRACE(std::string(set.name) + ", " + arrangement);
            TDeskMdiArea area;
            area.resize(900, 560);
            area.show();
            std::vector<QMdiSubWindow*> children;
            for (const TChildSize& c : set.children) {
                QMdiSubWindow* child = AddChild(area, c);
                child->showMaximized();  // as the parameter window opens
                children.push_back(child);
            }
            arrange(area);
            QApplication::processEvents();
            const QSize view = area.viewport()->size();
            const QRect reachable(0, 0, view.width() + area.horizontalScrollBar()->maximum(),
                                  view.height() + area.verticalScrollBar()->maximum());
            for (size_t i = 0; i < children.size(); ++i) {
                SCOPED_TRACE(i);
                const QSize content = children[i]->widget()->size();
                EXPECT_FALSE(children[i]->isMaximized());
                EXPECT_GE(content.width(), set.children[i].minimum.width());
                EXPECT_GE(content.height(), set.children[i].minimum.height());
                if (set.children[i].fixed) {
                    EXPECT_EQ(content, set.children[i].minimum);
                }
                EXPECT_TRUE(reachable.contains(children[i]->geometry())) << children[i]->geometry().x();
                if (std::string(arrangement) == "cascade" && !set.children[i].fixed) {
                    EXPECT_GE(children[i]->width(), view.width() / 2);
                    EXPECT_GE(children[i]->height(), view.height() / 2);
                }
            }
        }
    }
}

}  // namespace
