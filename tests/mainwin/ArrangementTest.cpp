// The frame of child windows arranged as the operator asks: the windows an
// engineer opens stay inside the frame, and every title bar stays in sight,
// not covered by a window above it, so that each window can be taken hold
// of.
#include "ArrangedChildren.h"
#include "QtPrinters.h"
#include "WidgetApplication.h"

#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The windows an engineer opens most, at their sizes in the program: the
// date and time, the parameters, the events, the channels and the inputs.
const std::vector<TChildSize> kOrdinary = {
    {QSize(268, 172), true}, {QSize(520, 140)}, {QSize(400, 88)}, {QSize(738, 246), true}, {QSize(432, 112), true}};

// Five more: the outputs, the AT console, the schedule, the password change
// and a trend.
const std::vector<TChildSize> kFiveMore = {
    {QSize(300, 160), true}, {QSize(400, 200)}, {QSize(68, 68)}, {QSize(320, 160), true}, {QSize(560, 300), true}};

// The title bar of a child, in the frame's coordinates: the child's top
// down to its window's top.
QRect TitleBar(const QMdiSubWindow& child) {
    return QRect(child.geometry().topLeft(), QSize(child.width(), child.widget()->geometry().top()));
}

TEST(DeskMdiArea, EveryTitleBarStaysInSightAfterEveryArrangement) {
    App();
    std::vector<TChildSize> ten = kOrdinary;
    ten.insert(ten.end(), kFiveMore.begin(), kFiveMore.end());
    // The frame of the maximised main window on each screen.
    const struct {
        const char* name;
        QSize frame;
        const std::vector<TChildSize>& children;
    } sets[] = {
        {"five on 1400 x 1050", QSize(1210, 858), kOrdinary},
        {"five on 1024 x 768", QSize(835, 592), kOrdinary},
        {"ten on 1024 x 768", QSize(835, 592), ten},
        {"ten on 1400 x 1050", QSize(1210, 858), ten},
    };
    for (const auto& set : sets) {
        for (const auto& [arrangement, arrange] : kArrangements) {
            SCOPED_TRACE(std::string(set.name) + ", " + arrangement);
            TDeskMdiArea area;
            area.resize(set.frame);
            area.show();
            for (const TChildSize& c : set.children)
                AddChild(area, c)->show();
            arrange(area);
            QApplication::processEvents();
            const QRect view = area.viewport()->rect();
            const QList<QMdiSubWindow*> stack = area.subWindowList(QMdiArea::StackingOrder);
            for (qsizetype i = 0; i < stack.size(); ++i) {
                SCOPED_TRACE(stack[i]->widget()->minimumWidth());
                EXPECT_TRUE(view.contains(stack[i]->geometry())) << testing::PrintToString(stack[i]->geometry());
                const QRect title = TitleBar(*stack[i]);
                for (qsizetype above = i + 1; above < stack.size(); ++above)
                    EXPECT_FALSE(title.intersects(stack[above]->geometry()));
                EXPECT_GE(stack[i]->widget()->width(), stack[i]->widget()->minimumWidth());
                EXPECT_GE(stack[i]->widget()->height(), stack[i]->widget()->minimumHeight());
            }
        }
    }
}

}  // namespace
