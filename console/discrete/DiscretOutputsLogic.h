// The discrete-output window's logic: one of four relay outputs switched to
// its active or inactive state, or to the active state for a number of
// milliseconds. The window acts on the station it was opened for.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"

#include <optional>

constexpr int kDiscretOutputCount = 4;

// Request 5/1: the output and its state byte (0 active, 1 inactive). True
// when the controller acknowledged it; else the response's error is shown.
bool SetDiscretOutput(IControllerLink& link, const TSelectedState& state, uint8_t output, bool inactive,
                      IMessageBoxes& messages);
// Request 5/2: the output and the duration in milliseconds.
bool PulseDiscretOutput(IControllerLink& link, const TSelectedState& state, uint8_t output, int32_t durationMs,
                        IMessageBoxes& messages);

// The pulse edit's text as a whole number of milliseconds from 1 up to the
// largest 32-bit one; nothing for anything else.
std::optional<int32_t> PulseDuration(const QString& text);

enum class TOutputResult { Switched, Failed, BadDuration };

class TDiscretOutputsLogic {
public:
    TDiscretOutputsLogic(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& state)
        : link_(link), messages_(messages), state_(state) {}

    TOutputResult SetActive(uint8_t output) { return Switch(output, false); }
    TOutputResult SetInactive(uint8_t output) { return Switch(output, true); }
    // BadDuration after the positive-number message: the window selects the
    // pulse text for the operator to mend.
    TOutputResult Pulse(uint8_t output, const QString& durationText);

    const TSelectedState& State() const { return state_; }

private:
    TOutputResult Switch(uint8_t output, bool inactive);
    TOutputResult Reported(bool switched);

    IControllerLink& link_;
    IMessageBoxes& messages_;
    TSelectedState state_;
};
