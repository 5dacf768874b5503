/*
 * Keeps the dial windows' state and timing apart from the widgets. Showing either window disables
 * the host and hands a view to the optional UI; closing re-enables the host. Two timers from the
 * injected factory drive the attempt gauge and the delayed close of the wait window. Shows of the
 * wait window are counted so that nested users share one window.
 */
#include "DialWindows.h"

#include <QTimer>

namespace {

class TQtDialTimer : public IDialTimer {
public:
    explicit TQtDialTimer(std::function<void()> onTimeout) {
        // QTimer repeats by default, so the gauge ticks every step until stopped; the close timer
        // is stopped by its own handler.
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTimeout));
    }
    void Start(int ms) override { timer_.start(ms); }
    void Stop() override { timer_.stop(); }
    bool Active() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

TDialTimerFactory QtDialTimers() {
    return [](std::function<void()> onTimeout) { return std::make_unique<TQtDialTimer>(std::move(onTimeout)); };
}

TDialWindowsLogic::TDialWindowsLogic(IControllerLink& link, TDialTimerFactory timers)
    : link_(link), gaugeTimer_(timers([this] { GaugeTick(); })), closeTimer_(timers([this] { CloseTimerFired(); })) {}

TDialWindowsLogic::~TDialWindowsLogic() {
    // A window still there when the program ends goes with it, and lets go
    // of the main window.
    if (attemptShown_)
        CloseAttemptWindow();
    if (waitShown_)
        CloseTimerFired();
}

void TDialWindowsLogic::SetUi(IDialWindowsUi* ui) { ui_ = ui; }

QString TDialWindowsLogic::AttemptLabel(int attempt, int count) {
    return QStringLiteral("Попытка №%1 из %2-х").arg(attempt).arg(count);
}

void TDialWindowsLogic::ShowAttemptWindow(int attempt, int count, int seconds) {
    if (attemptShown_)
        return;
    attemptShown_ = true;
    // GaugeMax is the attempt's seconds and the gauge advances once per kGaugeStepMs, so progress
    // counts elapsed seconds.
    attempt_ = {AttemptLabel(attempt, count), seconds, 0};
    link_.SetHostEnabled(false);
    if (ui_)
        ui_->OpenAttemptWindow(attempt_);
    gaugeTimer_->Start(kGaugeStepMs);
}

void TDialWindowsLogic::CloseAttemptWindow() {
    if (!attemptShown_)
        return;
    attemptShown_ = false;
    gaugeTimer_->Stop();
    if (ui_)
        ui_->CloseAttemptWindow();
    link_.SetHostEnabled(true);
}

void TDialWindowsLogic::GaugeTick() {
    if (!attemptShown_)
        return;
    ++attempt_.GaugeProgress;
    if (ui_)
        ui_->UpdateAttemptWindow(attempt_);
}

void TDialWindowsLogic::AttemptCancel() {
    link_.SetAbort(true);
    CloseAttemptWindow();
}

void TDialWindowsLogic::ShowWaitWindow(const QString& text, bool showCancel) {
    ++waitCount_;
    wait_ = {text, showCancel, true};
    // A show while the window is up cancels a pending delayed close, replaces the text and enables
    // the cancel button again.
    if (waitShown_) {
        closeTimer_->Stop();
        if (ui_)
            ui_->UpdateWaitWindow(wait_);
        return;
    }
    waitShown_ = true;
    link_.SetHostEnabled(false);
    if (ui_)
        ui_->OpenWaitWindow(wait_);
}

void TDialWindowsLogic::CloseWaitWindow() {
    --waitCount_;
    if (waitCount_ <= 0 && waitShown_)
        closeTimer_->Start(kWaitCloseDelayMs);
}

void TDialWindowsLogic::CloseTimerFired() {
    closeTimer_->Stop();
    if (!waitShown_)
        return;
    waitShown_ = false;
    if (ui_)
        ui_->CloseWaitWindow();
    link_.SetHostEnabled(true);
}

void TDialWindowsLogic::WaitCancel() {
    // Ignored once pressed: CancelEnabled turns false below, so repeated presses raise the abort
    // flag only once.
    if (!waitShown_ || !wait_.CancelVisible || !wait_.CancelEnabled)
        return;
    link_.SetAbort(true);
    wait_.Text = QStringLiteral("Разрыв соединения...");
    wait_.CancelEnabled = false;
    if (ui_)
        ui_->UpdateWaitWindow(wait_);
}
