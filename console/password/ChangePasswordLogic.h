// The password-change window's logic: a new access password written into
// the controller and, once the controller has it, into the link, so that
// the requests that follow carry it. The password goes in one attempt: a
// repeat would carry the old password to a controller that may already
// have the new one. No password ever reaches a message or the log.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"

#include <optional>

struct TNewPassword {
    std::optional<int32_t> Value;  // nothing when the texts were refused
    QString Refusal;               // why, when they were
};

// Both edits as whole non-negative numbers, equal, and at most 2147483647.
TNewPassword CheckNewPassword(const QString& text1, const QString& text2);

enum class TPasswordWrite { Acknowledged, Refused, NoAnswer };

// Request 0/2 with parameter 31 and the password as a 32-bit number, in one
// attempt. A refusal shows the response's error.
TPasswordWrite SetDevicePassword(IControllerLink& link, TProtocolSettings& settings, const TSelectedState& state,
                                 int32_t password, IMessageBoxes& messages);

class TChangePasswordLogic {
public:
    // settings: the link's own, changed for the one-attempt requests.
    TChangePasswordLogic(IControllerLink& link, IMessageBoxes& messages, TProtocolSettings& settings)
        : link_(link), messages_(messages), settings_(settings) {}

    // The decimal text of the link's password, for both edits.
    QString CurrentPasswordText() const;
    // Checks the texts, writes the password and tells the operator which
    // password the link now uses. True when it is the new one.
    bool Write(const QString& text1, const QString& text2);

private:
    // The write got no answer: the controller may or may not have taken it.
    // One read with the new password decides.
    bool SettleUnansweredWrite(int32_t newPassword);
    bool NewPasswordTaken();

    IControllerLink& link_;
    IMessageBoxes& messages_;
    TProtocolSettings& settings_;
};
