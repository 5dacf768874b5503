// The controller's data channels as command 6/0 reports them: per channel a
// record of name, client protocol, connected flag, address range and the
// traffic in each direction; and the rows the channel window lists.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "messages/WireStream.h"

#include <QString>

#include <optional>
#include <vector>

struct TC65ChannelState {
    QString Name;
    uint8_t Client = 0;
    bool Connected = false;
    uint32_t MinAddress = 0;
    uint32_t MaxAddress = 0;
    int64_t IncomingTraffic = 0;
    int64_t OutgoingTraffic = 0;
};
using TC65ChannelStates = std::vector<TC65ChannelState>;

// Records until the payload is used up. A last record cut short is kept:
// what the bytes do not cover reads as zero, and a cut name keeps the
// characters that came.
TC65ChannelStates DecodeChannelStates(TWireReader payload);

// Command 6/0. A failed request shows the response's error and sets the
// link's abort flag, and gives nothing.
std::optional<TC65ChannelStates> ReadChannelStates(IControllerLink& link, const TSelectedState& state,
                                                   IMessageBoxes& messages);

// The client protocol's name; "Неизвестен" for a code above 13.
QString ChannelClientText(uint8_t code);

// One row of the channel window, in answer order.
struct TChannelRow {
    QString Name;
    QString Client;
    bool Connected = false;
    QString MinAddress;
    QString MaxAddress;
    int64_t IncomingTraffic = 0;
    int64_t OutgoingTraffic = 0;
};
std::vector<TChannelRow> ChannelRows(const TC65ChannelStates& states);

// The controller counts its serial ports from 0, the operator from 1: a
// name "COM" and one digit is shown with the next number.
QString ChannelShownName(const QString& name);
// Upper-case hexadecimal, at least four digits.
QString ChannelAddressText(uint32_t address);
