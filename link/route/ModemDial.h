// A Hayes modem on the serial line: initialised with the route's AT
// commands, dialled with ATD and hung up with "+++" between guard silences
// and ATH0. Its reply lines (DialReplies.h) decide each step; while the line
// is connected any reply line means the line is gone.
#pragma once

#include "DialProcedure.h"

class TModemDial final : public TDialProcedure {
public:
    static constexpr int kAttemptPauseMs = 1000;
    // An init command unanswered for this many ATTimeout (and at least
    // kMinInitWaitMs) fails the dial instead of waiting for ever.
    static constexpr int kInitWaitTimeouts = 5;
    static constexpr int kMinInitWaitMs = 5000;

    explicit TModemDial(const TDialContext& context) : TDialProcedure(context) {}

    void Dial() override;
    void HangUp() override;
    void CheckLine(const TLinkPacket& packet) override;

private:
    enum class TAttemptEnd { Connected, NextAttempt, DialEnds };

    void InstallReceiver();
    bool SendCommand(const QString& command);
    TAttemptEnd AwaitAnswer();
    void EndDial();
};
