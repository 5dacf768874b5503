// The dial windows' logic without a display: single instances, the nesting
// count of the wait window, its delayed close, the label, the gauge step,
// the cancels, and the main window held disabled while either exists.
#include "../protocol/FakeLinkHost.h"

#include "route/DialWindows.h"

#include <gtest/gtest.h>

namespace {

// Timer driven by hand: Fire runs the timeout only while Start has made it active and Stop has
// not, so a stopped close timer firing later changes nothing.
class TFakeTimer : public IDialTimer {
public:
    explicit TFakeTimer(std::function<void()> onTimeout) : onTimeout_(std::move(onTimeout)) {}
    void Start(int ms) override {
        interval = ms;
        active = true;
    }
    void Stop() override { active = false; }
    bool Active() const override { return active; }
    void Fire() {
        if (active)
            onTimeout_();
    }
    // Public so a test can read the interval of the last Start and whether the timer still runs.
    int interval = 0;
    bool active = false;

private:
    std::function<void()> onTimeout_;
};

// Records opens, closes and wait-text updates as lines of events in call order; an attempt update
// only stores the gauge progress, so each gauge step leaves events unchanged.
class TRecordingWindowsUi : public IDialWindowsUi {
public:
    void OpenAttemptWindow(const TAttemptView& view) override { events << "open attempt " + view.Label; }
    void UpdateAttemptWindow(const TAttemptView& view) override { gauge = view.GaugeProgress; }
    void CloseAttemptWindow() override { events << "close attempt"; }
    void OpenWaitWindow(const TWaitView& view) override { events << "open wait " + view.Text; }
    void UpdateWaitWindow(const TWaitView& view) override { events << "update wait " + view.Text; }
    void CloseWaitWindow() override { events << "close wait"; }
    QStringList events;
    int gauge = 0;
};

struct TWindowsFixture {
    TWindowsFixture() { logic.SetUi(&ui); }
    // Assumes the logic asks the factory for the gauge timer first and the close timer second;
    // timers keeps them in creation order.
    TFakeTimer& GaugeTimer() { return *timers[0]; }
    TFakeTimer& CloseTimer() { return *timers[1]; }

    // Declared before logic so link, timers and ui exist when the logic's constructor runs the
    // timer factory, which pushes into timers.
    TFakeLinkHost link;
    std::vector<TFakeTimer*> timers;
    TRecordingWindowsUi ui;
    // Each timer is owned by the logic; timers keeps only raw pointers, valid while the logic
    // lives.
    TDialWindowsLogic logic{link, [this](std::function<void()> onTimeout) {
                                auto timer = std::make_unique<TFakeTimer>(std::move(onTimeout));
                                timers.push_back(timer.get());
                                return timer;
                            }};
};

}  // namespace

TEST(AttemptWindow, OneAtATimeWithItsLabelAndAGaugeStepASecond) {
    TWindowsFixture f;
    f.logic.ShowAttemptWindow(2, 4, 200);
    f.logic.ShowAttemptWindow(3, 4, 200);  // already there: nothing changes
    EXPECT_EQ(f.logic.Attempt().Label, QStringLiteral("Попытка №2 из 4-х"));
    EXPECT_EQ(f.logic.Attempt().GaugeMax, 200);
    EXPECT_EQ(f.GaugeTimer().interval, 1000);
    f.GaugeTimer().Fire();
    f.GaugeTimer().Fire();
    // Two fires of the one-second gauge timer move the gauge to 2.
    EXPECT_EQ(f.ui.gauge, 2);
    f.logic.CloseAttemptWindow();
    // A second close with the window already gone adds no event and no further host-enable call.
    f.logic.CloseAttemptWindow();
    EXPECT_EQ(f.ui.events, (QStringList{"open attempt Попытка №2 из 4-х", "close attempt"}));
    EXPECT_EQ(f.link.hostEnabledCalls, (std::vector<bool>{false, true}));
}

// After a cancel has closed the window, the dial's later clean-up close must not report a second
// close or enable the host again.
TEST(AttemptWindow, CancelRaisesAbortAndTheCleanUpDoesNotCloseItAgain) {
    TWindowsFixture f;
    f.logic.ShowAttemptWindow(1, 4, 200);
    f.logic.AttemptCancel();
    EXPECT_TRUE(f.link.abort);
    EXPECT_FALSE(f.logic.AttemptShown());
    f.logic.CloseAttemptWindow();
    EXPECT_EQ(f.ui.events.count("close attempt"), 1);
    EXPECT_EQ(f.link.hostEnabledCalls, (std::vector<bool>{false, true}));
}

TEST(WaitWindow, AHangUpThenInitKeepsOneWindowThatChangesItsText) {
    TWindowsFixture f;
    f.logic.ShowWaitWindow(QStringLiteral("Модем положить трубку"), false);
    // With the nesting count at zero the close is delayed: the 200 ms close timer starts and the
    // window stays.
    f.logic.CloseWaitWindow();
    EXPECT_TRUE(f.CloseTimer().active);
    EXPECT_EQ(f.CloseTimer().interval, 200);
    // A show before the close timer fires stops it and updates the text of the open window instead
    // of opening another.
    f.logic.ShowWaitWindow(QStringLiteral("Инициализация модема"), true);
    EXPECT_FALSE(f.CloseTimer().active);
    EXPECT_TRUE(f.logic.Wait().CancelVisible);
    f.logic.CloseWaitWindow();
    f.logic.CloseWaitWindow();  // the dial's final clean-up
    // The extra clean-up close drives the count one below zero; the pending timer still closes the
    // window once.
    EXPECT_EQ(f.logic.WaitCount(), -1);
    f.CloseTimer().Fire();
    EXPECT_EQ(f.ui.events,
              (QStringList{"open wait Модем положить трубку", "update wait Инициализация модема", "close wait"}));
    EXPECT_EQ(f.link.hostEnabledCalls, (std::vector<bool>{false, true}));
    // The count starts again from the negative value at the next show.
    f.logic.ShowWaitWindow(QStringLiteral("Модем положить трубку"), true);
    EXPECT_EQ(f.logic.WaitCount(), 0);
}

TEST(WaitWindow, CancelShowsTheBreakTextAndDisablesTheButtonUntilTheWindowGoes) {
    TWindowsFixture f;
    f.logic.ShowWaitWindow(QStringLiteral("Модем положить трубку"), true);
    f.logic.WaitCancel();
    EXPECT_TRUE(f.link.abort);
    EXPECT_EQ(f.logic.Wait().Text, QStringLiteral("Разрыв соединения..."));
    EXPECT_FALSE(f.logic.Wait().CancelEnabled);
    // Cleared so that a second cancel can be seen to raise nothing.
    f.link.abort = false;
    f.logic.WaitCancel();  // a disabled button does nothing
    EXPECT_FALSE(f.link.abort);
    // A new show makes the button as a new window has it.
    f.logic.ShowWaitWindow(QStringLiteral("Инициализация модема"), true);
    EXPECT_TRUE(f.logic.Wait().CancelEnabled);
}

TEST(WaitWindow, WithoutItsButtonEscDoesNothing) {
    TWindowsFixture f;
    f.logic.ShowWaitWindow(QStringLiteral("Модем положить трубку"), false);
    f.logic.WaitCancel();
    EXPECT_FALSE(f.link.abort);
}
