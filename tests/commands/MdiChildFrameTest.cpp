// The frame of device windows the commands reach, over a real QMdiArea:
// which children are device windows, which one is current, which are
// minimised, and what a command does to a child that is no device window.
#include "FakeLink.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetApplication.h"
#include "commands/DeviceDispatch.h"
#include "commands/MdiChildFrame.h"
#include "devices/DeviceWindow.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

// Made before any widget of the fixture.
class MdiChildFrame : public ::testing::Test, private TApplicationFirst {
protected:
    TDeviceWindowContext Context() { return {link_, messages_}; }

    TFakeLink link_;
    TScriptedMessageBoxes messages_;
    QMdiArea frame_;
};

class TRecordingWindow : public TDeviceWindow {
public:
    using TDeviceWindow::TDeviceWindow;
    void WriteToDevice() override { ++writes; }
    int writes = 0;
};

TEST_F(MdiChildFrame, FrameOverTheMdiAreaSeesDeviceWindowsTheCurrentOneAndMinimisedOnes) {
    frame_.show();
    auto* first = new TRecordingWindow(Context());
    auto* second = new TRecordingWindow(Context());
    AddDeviceWindow(frame_, first)->show();
    AddDeviceWindow(frame_, second)->show();
    frame_.addSubWindow(new QLabel("plain"))->show();
    QStringList boxes;
    TMdiChildFrame children(frame_, {[&](const QString& text) { boxes << text; }, {}, {}});
    TDeviceDispatch dispatch(children);
    const auto windows = frame_.subWindowList(QMdiArea::CreationOrder);

    frame_.setActiveSubWindow(windows[1]);
    dispatch.Write();
    EXPECT_EQ(first->writes, 0);
    EXPECT_EQ(second->writes, 1);
    frame_.setActiveSubWindow(windows[2]);
    dispatch.Write();
    EXPECT_EQ(boxes, QStringList{kCommandNotSupported});

    windows[0]->showMinimized();
    ASSERT_EQ(children.ChildCount(), 3);
    EXPECT_TRUE(children.Child(0)->IsMinimised());
    EXPECT_FALSE(children.Child(1)->IsMinimised());
    EXPECT_EQ(children.Child(2)->DeviceForm(), nullptr);
    windows[1]->close();
    EXPECT_EQ(children.ChildCount(), 2);
    EXPECT_EQ(children.Child(1)->DeviceForm(), nullptr);
}

}  // namespace
