// The lighting cabinet window's logic: the cabinet's state word (ten
// indicators) and type (how many contactors it has), what the window shows
// for them, and the commands that switch a contactor on or off. Every
// request after the opening goes to the station the window was opened for.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// One indicator picture of the mimic: shown while its bit of the state word
// is clear, hidden while it is set.
struct TCabinetIndicator {
    int Bit;
    const char* Picture;  // the picture's name in the window
    const char* Hint;
    bool HintShown;  // the hint appears under the mouse
};
constexpr int kCabinetIndicatorCount = 10;
const std::array<TCabinetIndicator, kCabinetIndicatorCount>& CabinetIndicators();
inline bool IndicatorShown(uint32_t state, int bit) { return ((state >> bit) & 1u) == 0; }

// Where the mask picture lies over the column of contactor indicators
// (contactor 1 at the top): over those the cabinet does not have.
enum class TMaskPlace {
    OverContactors2And3,
    OverContactor3,
    BelowContactor3,  // covers none
    Unchanged,
};

// The contactors of a cabinet type (parameter 125: 1..3) as the window lists
// them, and the mask; any other type lists none.
struct TCabinetLook {
    QStringList Contactors;
    TMaskPlace Mask = TMaskPlace::Unchanged;
};
TCabinetLook CabinetLook(int type);

class TC65Response;

// The state word in a well-formed answer to request 5/0: unsigned, big-endian;
// nothing when the answer holds fewer than four bytes.
std::optional<uint32_t> StateWord(TC65Response& response);
// The cabinet type in an answer to the read of parameter 125: nothing unless
// the answer carries data that names parameter 125 and its value.
std::optional<int> CabinetType(TC65Response& response);

// The state word (request 5/0) of a station. Nothing when the exchange
// failed (its error shown, the link's abort flag raised) or the answer holds
// fewer than four bytes (ShortAnswer, nothing shown).
struct TLightingState {
    std::optional<uint32_t> Word;
    bool ShortAnswer = false;
};
TLightingState ReadLightingState(IControllerLink& link, const TSelectedState& station, IMessageBoxes& messages);

// Parameter 125 of a station; nothing when it cannot be read or the answer
// names another parameter. Nothing is shown.
std::optional<int> ReadCabinetType(IControllerLink& link, const TSelectedState& station);

struct TCabinetOpening {
    uint32_t State = 0;
    int Type = 0;
};
// The readings a window opens with, for the console's current station; when
// one fails the operator is told why and there is no window.
std::optional<TCabinetOpening> OpenCabinet(IControllerLink& link, IMessageBoxes& messages);

class TOutLighteningLogic {
public:
    TOutLighteningLogic(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& station);

    const TSelectedState& StationState() const { return stationState_; }
    // While a command waits for its answer or its message is open, the
    // refresh reads nothing.
    bool CommandInFlight() const { return commandInFlight_; }

    // The refresh: the state word, or nothing (failed, or skipped while a
    // command is in flight).
    std::optional<uint32_t> Read();
    // Contactor index 0..2 (KM1..KM3); the message follows an acknowledged
    // command, a refusal shows only its error.
    void SwitchOn(int index);
    void SwitchOff(int index);

private:
    void Switch(bool on, int index);

    IControllerLink& link_;
    IMessageBoxes& messages_;
    const TSelectedState stationState_;
    bool commandInFlight_ = false;
};
