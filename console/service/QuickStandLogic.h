// The quick-stand window's logic: on a test stand, one button per position
// of eight COM ports, each writing one fixed address set into the
// controller connected there.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"

#include <QString>

#include <vector>

constexpr int kStandPorts = 8;
constexpr int kStandPositions = 30;
constexpr uint32_t kFirstStandAddress = 0x1111;

// The next address whose four hexadecimal digits hold no 0.
uint32_t NextStandAddress(uint32_t address);

struct TStandButton {
    int Port = 0;      // 1..8
    int Position = 0;  // 1..30
    uint32_t Address = 0;
    QString Caption;  // the address as four upper-case hexadecimal digits
    QString Hint;     // "COM<port>: №<position>"
};
// Row by row (port 1 to 8), within a row position 1 to 30.
std::vector<TStandButton> StandButtons();

// Request 0/2 making the controller answer at address on both ports, as an
// active client without receipts. True when it was accepted; else the
// response's error is shown.
bool WriteStandAddress(IControllerLink& link, const TSelectedState& state, uint32_t address, IMessageBoxes& messages);

class TQuickStandLogic {
public:
    TQuickStandLogic(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& state)
        : link_(link), messages_(messages), state_(state) {}

    // Writes the set and says "Данные записаны." when it was accepted.
    void Write(uint32_t address);
    bool Writing() const { return writing_; }
    const TSelectedState& State() const { return state_; }

private:
    IControllerLink& link_;
    IMessageBoxes& messages_;
    TSelectedState state_;
    bool writing_ = false;
};
