// The device-online count-down: the state machine on ticks the test gives,
// then the box itself, which neither Esc nor its frame can close.
#include "linkwindows/CountdownBox.h"

#include "ModalDialogs.h"
#include "WidgetApplication.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the window. It records every button text and enabled flag in order, the tick
// interval and the close delay, with zero meaning stopped, and how many times Close was called.
class TFakeCountdownBox : public ICountdownBox {
public:
    void ShowButton(const QString& text, bool enabled) override { shown.push_back({text, enabled}); }
    void StartTicks(int intervalMs) override { tickMs = intervalMs; }
    void StopTicks() override { tickMs = 0; }
    void StartCloseTimer(int delayMs) override { closeMs = delayMs; }
    void StopCloseTimer() override { closeMs = 0; }
    void Close() override { ++closes; }

    std::vector<std::pair<QString, bool>> shown;
    int tickMs = 0;
    int closeMs = 0;
    int closes = 0;
};

}  // namespace

TEST(Countdown, FifteenSecondsCountDownThenTheButtonWaitsTenSeconds) {
    TFakeCountdownBox box;
    TCountdownLogic logic(box, QStringLiteral("Продолжить"), 15);
    logic.Start();
    EXPECT_EQ(box.tickMs, 1000);
    // Start shows 15 and each of these 14 ticks shows one less, so the list runs from 15 down to
    // 1, all disabled.
    for (int second = 1; second <= 14; ++second)
        logic.Tick();
    ASSERT_EQ(box.shown.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(box.shown[i], std::make_pair(QString::number(15 - i), false));
    EXPECT_EQ(logic.State(), TCountdownLogic::TState::Counting);

    logic.Tick();  // the 15th second
    // The last tick swaps the number for the ready text, stops the ticks and arms a 10-second
    // close timer instead.
    EXPECT_EQ(box.shown.back(), std::make_pair(QStringLiteral("Продолжить"), true));
    EXPECT_EQ(logic.State(), TCountdownLogic::TState::Ready);
    EXPECT_EQ(box.tickMs, 0);
    EXPECT_EQ(box.closeMs, 10000);
    logic.CloseTimerFired();  // the 25th second
    EXPECT_EQ(logic.State(), TCountdownLogic::TState::Closed);
    EXPECT_EQ(box.closes, 1);
}

TEST(Countdown, OneSecondIsReadyOnTheFirstTick) {
    TFakeCountdownBox box;
    TCountdownLogic logic(box, QStringLiteral("Продолжить"), 1);
    logic.Start();
    logic.Tick();
    EXPECT_EQ(logic.State(), TCountdownLogic::TState::Ready);
    EXPECT_EQ(box.shown.back().second, true);
}

TEST(Countdown, OnlyAReadyButtonCloses) {
    TFakeCountdownBox box;
    TCountdownLogic logic(box, QStringLiteral("Продолжить"), 3);
    logic.Start();
    // Press and the close timer are ignored while counting. Only after the third tick does Press
    // close, stopping both timers, and later ticks or close timers close nothing more.
    logic.Press();
    logic.CloseTimerFired();
    EXPECT_EQ(logic.State(), TCountdownLogic::TState::Counting);
    logic.Tick();
    logic.Tick();
    logic.Tick();
    logic.Press();
    EXPECT_EQ(logic.State(), TCountdownLogic::TState::Closed);
    EXPECT_EQ(box.closes, 1);
    EXPECT_EQ(box.tickMs, 0);
    EXPECT_EQ(box.closeMs, 0);
    logic.Tick();
    logic.CloseTimerFired();
    EXPECT_EQ(box.closes, 1);
}

TEST(CountdownBox, EscAndTheFrameLeaveItOpenTheReadyButtonClosesIt) {
    App();
    TCountdownBox box(nullptr, QStringLiteral("Устройство вышло на связь и вскоре будет готово к конфигурированию."),
                      QStringLiteral("Информация"), QStringLiteral("Продолжить"), 2);
    // The frame has no close button, and Esc and close() both leave the box visible. stillOpen
    // records this inside the callback, because the box is hidden once exec returns.
    EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
    bool stillOpen = false;
    WhenModalShows<TCountdownBox>([&](TCountdownBox& shown) {
        EXPECT_EQ(shown.Button()->text(), QStringLiteral("2"));
        EXPECT_FALSE(shown.Button()->isEnabled());
        QTest::keyClick(&shown, Qt::Key_Escape);
        shown.close();
        stillOpen = shown.isVisible();
        // Ticks are driven by hand through Logic, so the test does not wait two real seconds for
        // the button to enable.
        shown.Logic().Tick();
        shown.Logic().Tick();
        EXPECT_TRUE(shown.Button()->isEnabled());
        QTest::mouseClick(shown.Button(), Qt::LeftButton);
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(box.Logic().State(), TCountdownLogic::TState::Closed);
}
