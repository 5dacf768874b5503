// The commands' way to the device windows: the tool-bar commands to the
// active child, auto-poll's ticks and timer, and "Стоп", over fakes of the
// frame of children, the timer and the link.
#include "FakeLink.h"
#include "QtPrinters.h"
#include "TraceCapture.h"
#include "commands/DeviceDispatch.h"
#include "forms/DeviceForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ::testing::ElementsAre;

// A device window that records what it was asked to do.
class TRecordingForm : public IDeviceForm {
public:
    // Every form appends name.action entries to a journal shared with the frame, so form calls and
    // frame messages can be checked in one ordered list.
    explicit TRecordingForm(std::vector<std::string>& journal, std::string name, bool mayAutoPoll = true)
        : journal_(journal), name_(std::move(name)), mayAutoPoll_(mayAutoPoll) {}

    // An optional hook run inside ReadFromDevice, which lets a test act in the middle of a read.
    std::function<void()> onRead;

    void ReadFromDevice() override {
        journal_.push_back(name_ + ".read");
        if (onRead)
            onRead();
    }
    void WriteToDevice() override { journal_.push_back(name_ + ".write"); }
    // The format number is appended as it is, so efHtml gives export1 and efXml gives export3 in
    // the test below.
    void ExportToFile(uint8_t format) override { journal_.push_back(name_ + ".export" + std::to_string(format)); }
    void Print() override { journal_.push_back(name_ + ".print"); }
    void Preview() override { journal_.push_back(name_ + ".preview"); }
    // False marks a window that auto-poll must pass over.
    bool MayAutoPoll() const override { return mayAutoPoll_; }

private:
    std::vector<std::string>& journal_;
    std::string name_;
    bool mayAutoPoll_;
};

// A frame child whose DeviceForm may be null, standing for a window that is not a device form.
class TFakeChild : public IFrameChild {
public:
    explicit TFakeChild(IDeviceForm* form, bool minimised = false) : form_(form), minimised(minimised) {}
    IDeviceForm* DeviceForm() override { return form_; }
    bool IsMinimised() const override { return minimised; }

    IDeviceForm* form_;
    bool minimised;
};

class TFakeFrame : public IChildFrame {
public:
    std::vector<std::unique_ptr<TFakeChild>> children;
    // -1 means no active child, and ActiveChild then returns null.
    int active = -1;
    std::vector<std::string> journal;

    int ChildCount() override { return int(children.size()); }
    // There is no bounds check, so index must be below ChildCount.
    IFrameChild* Child(int index) override { return children[size_t(index)].get(); }
    IFrameChild* ActiveChild() override { return active >= 0 ? children[size_t(active)].get() : nullptr; }
    // Boxes, status texts and plugin notices go to the same journal as the forms' calls.
    void ShowPlainMessage(const QString& text) override { journal.push_back("box:" + text.toStdString()); }
    void ShowStatusText(const QString& text) override { journal.push_back("status:" + text.toStdString()); }
    void NotifyPlugins(int code) override { journal.push_back("plugins:" + std::to_string(code)); }
};

class TFakeTimer : public IPollTimer {
public:
    int interval = 0;
    bool active = false;
    // Counts the Start calls, so a test can see when the timer was restarted.
    int starts = 0;
    void SetInterval(int ms) override { interval = ms; }
    void Start() override {
        active = true;
        ++starts;
    }
    void Stop() override { active = false; }
};

const std::string kUnsupported = "Форма не поддерживает эту операцию";

class DispatchFixture : public ::testing::Test {
protected:
    // Returns the form so that a test can set its onRead; forms_ owns the form, and the child only
    // points at it.
    TRecordingForm& AddForm(const std::string& name, bool minimised = false, bool mayAutoPoll = true) {
        forms_.push_back(std::make_unique<TRecordingForm>(frame_.journal, name, mayAutoPoll));
        frame_.children.push_back(std::make_unique<TFakeChild>(forms_.back().get(), minimised));
        return *forms_.back();
    }
    void AddPlainChild(bool minimised = false) {
        frame_.children.push_back(std::make_unique<TFakeChild>(nullptr, minimised));
    }

    TFakeFrame frame_;
    TFakeTimer timer_;
    TFakeLink link_;
    TCommandStates commands_;
    std::vector<std::unique_ptr<TRecordingForm>> forms_;
    // Declared after the fakes, so the frame, timer, link and command states exist before
    // dispatch_ and poll_ are built around them.
    TDeviceDispatch dispatch_{frame_};
    TAutoPoll poll_{frame_, timer_, link_, commands_};
};

TEST_F(DispatchFixture, ToolBarCommandsGoToTheActiveChildOnly) {
    AddForm("a");
    AddForm("b");
    frame_.active = 1;
    dispatch_.Refresh();
    dispatch_.Write();
    dispatch_.Export(efHtml);
    dispatch_.Export(efXml);
    dispatch_.Print();
    dispatch_.Preview();
    // Only b, the active child, receives the calls, and a gets none.
    EXPECT_THAT(frame_.journal, ElementsAre("b.read", "b.write", "b.export1", "b.export3", "b.print", "b.preview"));
}

// Write reports the unsupported text in a box, and Refresh reports it in the status line.
TEST_F(DispatchFixture, ChildWithoutDeviceFormGetsTheUnsupportedTexts) {
    AddPlainChild();
    frame_.active = 0;
    dispatch_.Write();
    dispatch_.Refresh();
    EXPECT_THAT(frame_.journal, ElementsAre("box:" + kUnsupported, "status:" + kUnsupported));
}

// With no children, Write, Print and Export do nothing at all, and Refresh sends plugin code 11.
TEST_F(DispatchFixture, WithoutChildrenOnlyRefreshNotifiesThePlugins) {
    dispatch_.Write();
    dispatch_.Print();
    dispatch_.Export(efText);
    dispatch_.Refresh();
    EXPECT_THAT(frame_.journal, ElementsAre("plugins:11"));
}

// Refresh reads the active window even when its MayAutoPoll is false.
TEST_F(DispatchFixture, RefreshReadsEvenAWindowThatAutoPollSkips) {
    AddForm("cmd", false, false);
    frame_.active = 0;
    dispatch_.Refresh();
    EXPECT_THAT(frame_.journal, ElementsAre("cmd.read"));
}

// Period 0 is the continuous one, timed at 100 ms; every other period runs at its stated length.
TEST_F(DispatchFixture, PeriodsAndTheirTimerIntervals) {
    struct Case {
        size_t index;
        const char* caption;
        int ms;
        bool continuous;
    } cases[] = {
        {0, "Непрерывно", 100, true},   {1, "5 секунд", 5000, false},    {2, "1 минута", 60000, false},
        {3, "2 минуты", 120000, false}, {4, "3 минуты", 180000, false},  {5, "5 минут", 300000, false},
        {6, "10 минут", 600000, false}, {7, "30 минут", 1800000, false},
    };
    // Makes sure the table of cases covers every period.
    ASSERT_EQ(AutoPollPeriods().size(), std::size(cases));
    for (const auto& c : cases) {
        EXPECT_EQ(AutoPollPeriods()[c.index].caption, QString::fromUtf8(c.caption));
        poll_.SelectPeriod(c.index);
        poll_.Start();
        EXPECT_EQ(timer_.interval, c.ms) << c.caption;
        EXPECT_TRUE(timer_.active);
        EXPECT_TRUE(link_.selected.AutoPoll);
        EXPECT_EQ(link_.selected.ContinuousPoll, c.continuous) << c.caption;
        // While auto-poll runs, AutoPoll is disabled and Stop is enabled; Stop then clears both
        // link flags.
        EXPECT_FALSE(commands_.IsEnabled(TConsoleCommand::AutoPoll));
        EXPECT_TRUE(commands_.IsEnabled(TConsoleCommand::Stop));
        poll_.Stop();
        EXPECT_FALSE(timer_.active);
        EXPECT_FALSE(link_.selected.AutoPoll);
        EXPECT_FALSE(link_.selected.ContinuousPoll);
    }
}

// One tick reads the visible forms that allow it, in child order. It shows the unsupported status
// for the visible plain child and passes over the minimised and non-pollable ones. It then sends
// plugin code 13 and restarts the timer.
TEST_F(DispatchFixture, TickReadsOnlyVisibleWindowsItMayPoll) {
    TTraceCapture trace;
    AddForm("date");
    AddForm("minimised", true);
    AddForm("commands", false, false);  // reading sends commands or would lose input
    AddPlainChild();
    AddPlainChild(true);
    AddForm("events");
    poll_.SelectPeriod(1);
    poll_.Start();
    poll_.Tick();
    // The four passed over are the minimised form, the form that may not be polled, and both plain
    // children, and each gets a trace line.
    EXPECT_THAT(frame_.journal, ElementsAre("date.read", "status:" + kUnsupported, "events.read", "plugins:13"));
    EXPECT_TRUE(timer_.active);
    // The trace says why each of the other four was passed over.
    EXPECT_EQ(trace.Lines("desk.console").filter("auto-poll passes over").size(), 4);
}

// The timer is off while a tick runs, and a Stop from inside a read ends the tick before the
// second form, with the timer left off.
TEST_F(DispatchFixture, StopDuringAReadEndsTheTickAndLeavesTheTimerOff) {
    auto& first = AddForm("first");
    AddForm("second");
    poll_.SelectPeriod(1);
    poll_.Start();
    first.onRead = [&] {
        EXPECT_FALSE(timer_.active) << "the timer is off while a tick runs";
        poll_.Stop();
    };
    poll_.Tick();
    EXPECT_THAT(frame_.journal, ElementsAre("first.read"));
    EXPECT_FALSE(timer_.active);
    EXPECT_FALSE(link_.selected.AutoPoll);
}

// The timer restarts only after the reads finish, so the next period counts from the end of the
// tick.
TEST_F(DispatchFixture, TimerRestartsOnlyAfterTheTickSoThePeriodCountsFromItsEnd) {
    auto& form = AddForm("slow");
    poll_.SelectPeriod(1);
    poll_.Start();
    const int startsBefore = timer_.starts;
    form.onRead = [&] {
        EXPECT_FALSE(timer_.active);
        EXPECT_EQ(timer_.starts, startsBefore);
    };
    poll_.Tick();
    EXPECT_EQ(timer_.starts, startsBefore + 1);
    EXPECT_TRUE(timer_.active);
}

// A tick called while another tick is running reads nothing, so reads never nest, and the timer is
// running after the outer tick ends.
TEST_F(DispatchFixture, TickNeverOverlapsEvenWhenAutoPollRestartsDuringARead) {
    auto& form = AddForm("w");
    poll_.SelectPeriod(1);
    poll_.Start();
    int depth = 0, maxDepth = 0;
    form.onRead = [&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (depth == 1) {
            poll_.Stop();
            poll_.Start();
            poll_.Tick();  // the restarted timer fires while the read serves events
        }
        --depth;
    };
    poll_.Tick();
    EXPECT_EQ(maxDepth, 1);
    EXPECT_TRUE(timer_.active);
}

// A busy link makes the tick skip every read without asking the request to abort, and the timer
// stays active; the next tick, with the link free, reads as usual.
TEST_F(DispatchFixture, TickWhileTheLinkIsBusyReadsNothingAndKeepsTheTimer) {
    AddForm("w");
    poll_.SelectPeriod(1);
    poll_.Start();
    link_.busy = true;
    poll_.Tick();
    EXPECT_TRUE(frame_.journal.empty());
    EXPECT_TRUE(timer_.active);
    EXPECT_FALSE(link_.abort);
    link_.busy = false;
    poll_.Tick();
    EXPECT_THAT(frame_.journal, ElementsAre("w.read", "plugins:13"));
}

// The children are counted again before each step, so a window opened during a read is read in the
// same tick.
TEST_F(DispatchFixture, ChildrenAreCountedAgainBeforeEveryStep) {
    auto& first = AddForm("first");
    poll_.SelectPeriod(2);
    poll_.Start();
    first.onRead = [&] { AddForm("opened-during-read"); };
    poll_.Tick();
    EXPECT_THAT(frame_.journal, ElementsAre("first.read", "opened-during-read.read", "plugins:13"));
}

// Stopping while the link is busy sets abort and clears AutoPoll, but leaves the disabled commands
// for the running exchange to give back.
TEST_F(DispatchFixture, StopWhileBusyOnlyAsksTheRequestToAbort) {
    poll_.SelectPeriod(0);
    poll_.Start();
    link_.busy = true;
    commands_.EnableViewCommands(false);
    commands_.EnableWindowCommands(false);
    poll_.Stop();
    EXPECT_TRUE(link_.abort);
    EXPECT_FALSE(link_.selected.AutoPoll);
    EXPECT_FALSE(commands_.IsEnabled(TConsoleCommand::MenuView)) << "the running exchange gives them back";
    EXPECT_FALSE(commands_.IsEnabled(TConsoleCommand::Write));
}

// When auto-poll is not running, Stop gives every listed command back only when the chosen period
// is the continuous one, index 0.
TEST_F(DispatchFixture, StopWithContinuousChosenGivesTheCommandsBack) {
    struct Case {
        size_t period;
        bool restored;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        // Each case gets fresh command states and a fresh poll, while the fixture's frame, timer
        // and link are shared between cases.
        TCommandStates commands;
        TAutoPoll poll(frame_, timer_, link_, commands);
        poll.SelectPeriod(c.period);
        commands.EnableViewCommands(false);
        commands.EnableWindowCommands(false);
        commands.SetEnabled(TConsoleCommand::AutoPoll, false);
        poll.Stop();  // auto-poll is not running, no request either
        EXPECT_FALSE(link_.abort);
        for (auto command :
             {TConsoleCommand::MenuControl, TConsoleCommand::MenuHelp, TConsoleCommand::Route,
              TConsoleCommand::Controller, TConsoleCommand::Write, TConsoleCommand::Refresh, TConsoleCommand::Save,
              TConsoleCommand::Print, TConsoleCommand::Preview, TConsoleCommand::AutoPoll})
            EXPECT_EQ(commands.IsEnabled(command), c.restored) << c.period << " " << int(command);
    }
}

// The handler fires only on a real change; Write is already enabled, so setting it reports nothing
// and Stop's change comes first, with eight changes in all.
TEST_F(DispatchFixture, CommandStatesReportOnlyRealChanges) {
    std::vector<std::pair<TConsoleCommand, bool>> changes;
    commands_.SetChangeHandler([&](TConsoleCommand command, bool enabled) { changes.emplace_back(command, enabled); });
    EXPECT_FALSE(commands_.IsEnabled(TConsoleCommand::Stop)) << "disabled at start";
    commands_.SetEnabled(TConsoleCommand::Write, true);
    commands_.SetEnabled(TConsoleCommand::Stop, true);
    commands_.EnableViewCommands(false);
    EXPECT_EQ(changes.size(), 8u);
    EXPECT_EQ(changes.front(), std::make_pair(TConsoleCommand::Stop, true));
}

}  // namespace
