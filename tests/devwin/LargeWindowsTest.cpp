// The two windows wider than the frame of a maximised main window on a 1024 x
// 768 screen, the quick stand and the schedule: each fits the frame and
// scrolls its content inside, and shows it whole where the frame has room.
#include "FakeLink.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetApplication.h"

#include "lighting/AsunoSheduleForm.h"
#include "mainwin/DeskMdiArea.h"
#include "service/QuickStandForm.h"

#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// All of the content can be brought into the scroll area's view.
bool Reachable(const QScrollArea& scroll) {
    const QWidget* content = scroll.widget();
    const QSize view = scroll.viewport()->size();
    return view.width() + scroll.horizontalScrollBar()->maximum() >= content->minimumSizeHint().width() &&
           view.height() + scroll.verticalScrollBar()->maximum() >= content->minimumSizeHint().height();
}

TEST(LargeWindows, FitTheFrameAndScrollTheirContentInside) {
    App();
    TFakeLink link;
    link.selected.Station.Name = QStringLiteral("Стенд");
    TScriptedMessageBoxes boxes;
    const TDeviceWindowContext context{link, boxes};
    const std::pair<const char*, std::function<void(QMdiArea&)>> windows[] = {
        {"quick stand", [&](QMdiArea& frame) { ShowQuickStandForm(frame, context); }},
        {"schedule", [&](QMdiArea& frame) { ShowAsunoSheduleForm(frame, context, [] { return 2026; }); }},
    };
    // The frame of the maximised main window on each screen.
    const struct {
        const char* name;
        QSize frame;
        bool whole;  // the window shows all of its content
    } screens[] = {{"1024 x 768", QSize(835, 592), false}, {"1400 x 1050", QSize(1210, 858), true}};
    for (const auto& [window, open] : windows) {
        for (const auto& screen : screens) {
            SCOPED_TRACE(std::string(window) + " on " + screen.name);
            TDeskMdiArea frame;
            frame.resize(screen.frame);
            frame.show();
            open(frame);
            QApplication::processEvents();
            QMdiSubWindow* child = frame.subWindowList().value(0);
            ASSERT_NE(child, nullptr);
            auto* scroll = child->widget()->findChild<QScrollArea*>(QStringLiteral("ContentScroll"));
            ASSERT_NE(scroll, nullptr);

            EXPECT_TRUE(QRect(QPoint(0, 0), frame.viewport()->size()).contains(child->geometry()));
            EXPECT_EQ(frame.horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(frame.verticalScrollBar()->maximum(), 0);
            EXPECT_TRUE(Reachable(*scroll));
            if (screen.whole) {
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
                EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
            }
        }
    }
}

}  // namespace
