// Who holds the main window disabled. Several waits may disable the window at
// once (a dial window, the wait window still closing, a line that is not ready
// yet); letting go of one must not enable the window under the others. Each
// holder takes one hold and gives it back; the window is enabled again only
// when the last hold is gone. The main window owns one counter and applies
// its changes; QtCore only, so the link and its tests use it without widgets.
#pragma once

#include <functional>

class THostDisableCounter {
public:
    // Called with false when the first hold is taken and with true when the
    // last one is given back.
    using TApply = std::function<void(bool enabled)>;

    explicit THostDisableCounter(TApply apply = {}) : apply_(std::move(apply)) {}
    void SetApply(TApply apply) { apply_ = std::move(apply); }

    void Hold();
    // A release without a hold is ignored: it cannot be anyone's to give back.
    void Release();
    int Holds() const { return holds_; }
    bool Enabled() const { return holds_ == 0; }

private:
    TApply apply_;
    int holds_ = 0;
};

// One holder that holds at most once, for callers that only say "disabled"
// or "enabled" and may say it twice: repeating either changes nothing. Its
// hold is given back when it goes.
class THostDisableHold {
public:
    explicit THostDisableHold(THostDisableCounter& counter) : counter_(counter) {}
    ~THostDisableHold() { Set(false); }
    THostDisableHold(const THostDisableHold&) = delete;
    THostDisableHold& operator=(const THostDisableHold&) = delete;

    void Set(bool held);
    bool Held() const { return held_; }

private:
    THostDisableCounter& counter_;
    bool held_ = false;
};
