/*
 * Steps the countdown from counting to ready to closed on calls from the box; a call that arrives
 * in the wrong state does nothing, so a late tick, close timer or press is ignored.
 */
#include "CountdownLogic.h"

TCountdownLogic::TCountdownLogic(ICountdownBox& box, QString buttonText, int seconds)
    : box_(box), buttonText_(std::move(buttonText)), left_(seconds) {}

void TCountdownLogic::Start() {
    box_.ShowButton(QString::number(left_), false);
    box_.StartTicks(kTickMs);
}

void TCountdownLogic::Tick() {
    if (state_ != TState::Counting)
        return;
    // Started with 3 seconds, the button shows 3, then 2 and 1 on two ticks, and the third tick
    // makes it ready; 0 or 1 becomes ready on the first tick.
    if (left_ >= 2) {
        --left_;
        box_.ShowButton(QString::number(left_), false);
        return;
    }
    state_ = TState::Ready;
    box_.StopTicks();
    box_.ShowButton(buttonText_, true);
    box_.StartCloseTimer(kCloseAfterReadyMs);
}

void TCountdownLogic::CloseTimerFired() {
    if (state_ == TState::Ready)
        Finish();
}

void TCountdownLogic::Press() {
    if (state_ == TState::Ready)
        Finish();
}

void TCountdownLogic::Finish() {
    state_ = TState::Closed;
    box_.StopTicks();
    // Both timers are stopped, whichever one led here.
    box_.StopCloseTimer();
    box_.Close();
}
