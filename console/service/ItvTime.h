// The time-source window's data: the time of the external exact-time
// source (ИТВ) and the controller's own time at their last exchange.
#pragma once

#include "core/ControllerLink.h"
#include "messages/TC65Params.h"
#include "messages/WireStream.h"

#include <optional>

struct TItvTimes {
    TDateTime Itv = 0;
    TDateTime Device = 0;
};

// The answer to a read of one of the two: its id and a wire date-time. A
// payload of eight bytes or less, or another id, gives nothing.
std::optional<TDateTime> DecodeItvValue(uint8_t paramId, TWireReader payload);

// Reads both; nothing when either has no value (no source, or not yet
// synchronised). Failures show nothing and leave the abort flag alone.
std::optional<TItvTimes> ReadItvTimes(IControllerLink& link, const TSelectedState& state);

// "dd.MM.yyyy HH:mm:ss.zzz".
QString ItvTimeText(TDateTime value);
