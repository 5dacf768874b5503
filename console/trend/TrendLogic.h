// The trend window's logic: one numeric parameter of the controller read
// again and again into the last 100 readings. The window reads the station
// it was opened for, whichever station the main window selects later.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "messages/WireStream.h"
#include "trend/TrendSamples.h"

#include <QString>

#include <optional>
#include <vector>

// The parameters offered as trends, in menu order.
struct TTrendItem {
    uint8_t ParamId = 0;
    QString Caption;  // the menu item; the window is captioned with the parameter's name
};
const std::vector<TTrendItem>& TrendItems();

// A read-parameter answer for one id: the id, then its value in the width
// of its descriptor type (a type without a number reads as 0). Nothing for
// another id or a value cut short.
std::optional<int64_t> DecodeTrendValue(uint8_t paramId, TWireReader payload);

// Reads the parameter. A failed request shows the response's error and sets
// the link's abort flag; an answer that does not decode gives nothing quietly.
std::optional<int64_t> ReadTrendValue(uint8_t paramId, IControllerLink& link, const TSelectedState& state,
                                      IMessageBoxes& messages);

class TTrendLogic {
public:
    TTrendLogic(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& state, uint8_t paramId,
                int64_t firstValue);

    // A fresh reading; a failed read adds nothing. True when it added one.
    bool Read();

    uint8_t ParamId() const { return paramId_; }
    QString Caption() const;
    const TSelectedState& State() const { return state_; }
    const TTrendSamples& Samples() const { return samples_; }

private:
    IControllerLink& link_;
    IMessageBoxes& messages_;
    TSelectedState state_;
    uint8_t paramId_;
    TTrendSamples samples_;
};
