// The device-online message whose only button counts the seconds down: the
// button shows the seconds left, disabled, one tick a second; when fewer
// than two are left it takes its final text, is enabled and takes the
// focus, and the message closes by itself 10 seconds later unless the
// button is pressed first. Counting -> ready -> closed; the timers and the
// button are the box's (ICountdownBox), so tests drive the ticks.
#pragma once

#include <QString>

class ICountdownBox {
public:
    virtual ~ICountdownBox() = default;
    // The button's text; an enabled button also takes the focus.
    virtual void ShowButton(const QString& text, bool enabled) = 0;
    virtual void StartTicks(int intervalMs) = 0;
    virtual void StopTicks() = 0;
    virtual void StartCloseTimer(int delayMs) = 0;
    virtual void StopCloseTimer() = 0;
    // Ends the message (its modal loop returns).
    virtual void Close() = 0;
};

class TCountdownLogic {
public:
    enum class TState { Counting, Ready, Closed };

    static constexpr int kTickMs = 1000;
    static constexpr int kCloseAfterReadyMs = 10000;

    TCountdownLogic(ICountdownBox& box, QString buttonText, int seconds);

    // Shows the seconds and starts the ticks.
    void Start();
    void Tick();
    void CloseTimerFired();
    // The button was pressed (it can be only once it is enabled).
    void Press();

    TState State() const { return state_; }

private:
    void Finish();

    ICountdownBox& box_;
    QString buttonText_;
    int left_;
    TState state_ = TState::Counting;
};
