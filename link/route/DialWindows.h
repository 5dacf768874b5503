// The two small windows of a dial-up: the attempt window (the attempt's
// number and a gauge of its time) and the wait window (a short text while
// the modem is initialised or a line is hung up), both with a cancel that
// raises the link's abort flag. TDialWindowsLogic holds what they show and
// when they come and go, without widgets; the widgets behind IDialWindowsUi
// only draw it and report the operator's cancel.
#pragma once

#include "core/ControllerLink.h"

#include <QString>

#include <functional>
#include <memory>

// What the dial procedures open and close.
class IDialWindows {
public:
    virtual ~IDialWindows() = default;
    // Nothing changes when an attempt window is already shown.
    virtual void ShowAttemptWindow(int attempt, int count, int seconds) = 0;
    virtual void CloseAttemptWindow() = 0;
    // Counted: the wait window goes 200 ms after the last close, and a show
    // meanwhile keeps it with the new text.
    virtual void ShowWaitWindow(const QString& text, bool showCancel) = 0;
    virtual void CloseWaitWindow() = 0;
};

// A timer the logic starts and stops; tests fire it by hand.
class IDialTimer {
public:
    virtual ~IDialTimer() = default;
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};
using TDialTimerFactory = std::function<std::unique_ptr<IDialTimer>(std::function<void()> onTimeout)>;
// Timers on the Qt event loop.
TDialTimerFactory QtDialTimers();

struct TAttemptView {
    QString Label;  // "Попытка №2 из 4-х"
    int GaugeMax = 0;
    int GaugeProgress = 0;
};

struct TWaitView {
    QString Text;
    bool CancelVisible = true;
    bool CancelEnabled = true;
};

// The widgets: each window is created when the logic opens it and destroyed
// when the logic closes it; the logic tells them what to show.
class IDialWindowsUi {
public:
    virtual ~IDialWindowsUi() = default;
    virtual void OpenAttemptWindow(const TAttemptView& view) = 0;
    virtual void UpdateAttemptWindow(const TAttemptView& view) = 0;
    virtual void CloseAttemptWindow() = 0;
    virtual void OpenWaitWindow(const TWaitView& view) = 0;
    virtual void UpdateWaitWindow(const TWaitView& view) = 0;
    virtual void CloseWaitWindow() = 0;
};

class TDialWindowsLogic : public IDialWindows {
public:
    static constexpr int kGaugeStepMs = 1000;
    static constexpr int kWaitCloseDelayMs = 200;

    // While either window exists it holds the main window disabled through
    // link.SetHostEnabled; its cancel raises the link's abort flag.
    TDialWindowsLogic(IControllerLink& link, TDialTimerFactory timers);
    ~TDialWindowsLogic() override;
    // The widgets; without them the logic runs alone (headless runs).
    void SetUi(IDialWindowsUi* ui);

    void ShowAttemptWindow(int attempt, int count, int seconds) override;
    void CloseAttemptWindow() override;
    void ShowWaitWindow(const QString& text, bool showCancel) override;
    void CloseWaitWindow() override;

    // The operator's cancel: the attempt window's button or Esc; the wait
    // window's button (acting on press) or Esc while the button is visible.
    void AttemptCancel();
    void WaitCancel();

    bool AttemptShown() const { return attemptShown_; }
    int WaitCount() const { return waitCount_; }
    const TAttemptView& Attempt() const { return attempt_; }
    const TWaitView& Wait() const { return wait_; }

    static QString AttemptLabel(int attempt, int count);

private:
    void GaugeTick();
    void CloseTimerFired();

    IControllerLink& link_;
    IDialWindowsUi* ui_ = nullptr;
    std::unique_ptr<IDialTimer> gaugeTimer_;
    std::unique_ptr<IDialTimer> closeTimer_;
    bool attemptShown_ = false;
    bool waitShown_ = false;
    int waitCount_ = 0;
    TAttemptView attempt_;
    TWaitView wait_;
};
