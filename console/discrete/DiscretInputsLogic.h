// The discrete-input window's logic: the controller's input word read
// again and again; input k is closed while its bit is clear and open while
// it is set.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "datetime/DeviceClock.h"
#include "messages/WireStream.h"

#include <optional>

constexpr int kDiscretInputCount = 10;

// The 32-bit word at the start of the payload; nothing when fewer than four
// bytes came.
std::optional<uint32_t> DecodeInputWord(TWireReader payload);

// Command 5/0. A failed request shows the response's error and sets the
// link's abort flag; a short answer gives nothing quietly.
std::optional<uint32_t> ReadDiscretInputs(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages);

class TDiscretInputsLogic {
public:
    TDiscretInputsLogic(IControllerLink& link, IMessageBoxes& messages, ILocalClock& clock, const TSelectedState& state,
                        uint32_t opened);

    // A fresh read; a failed one changes nothing. True when the word came.
    bool Read();

    bool InputOpen(int input) const { return (inputs_ >> input) & 1u; }
    // The local date and time of the last read that gave a word.
    const QString& ReadTime() const { return readTime_; }
    const TSelectedState& State() const { return state_; }

private:
    void Show(uint32_t inputs);

    IControllerLink& link_;
    IMessageBoxes& messages_;
    ILocalClock& clock_;
    TSelectedState state_;
    uint32_t inputs_ = 0;
    QString readTime_;
};
