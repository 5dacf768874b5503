// The family's message-box type word decoded: which buttons, in which
// order, which icon and which button is the default, and the result each
// button gives. Plain data, so the widget only draws what this says.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orb {

// Button sets (the type's low four bits).
inline constexpr uint32_t kBoxOk = 0x0;
inline constexpr uint32_t kBoxOkCancel = 0x1;
inline constexpr uint32_t kBoxAbortRetryIgnore = 0x2;
inline constexpr uint32_t kBoxYesNoCancel = 0x3;
inline constexpr uint32_t kBoxYesNo = 0x4;
inline constexpr uint32_t kBoxRetryCancel = 0x5;
inline constexpr uint32_t kBoxCancelTryContinue = 0x6;
// Icons (bits 4 to 7).
inline constexpr uint32_t kBoxIconError = 0x10;
inline constexpr uint32_t kBoxIconQuestion = 0x20;
inline constexpr uint32_t kBoxIconWarning = 0x30;
inline constexpr uint32_t kBoxIconInformation = 0x40;
// The default button (bits 8 to 11): the first to the fourth.
inline constexpr uint32_t kBoxDefault1 = 0x000;
inline constexpr uint32_t kBoxDefault2 = 0x100;
inline constexpr uint32_t kBoxDefault3 = 0x200;
inline constexpr uint32_t kBoxDefault4 = 0x300;
// The results: the button pressed; 0 when no box was shown.
inline constexpr int32_t kBoxNotShown = 0;
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;
inline constexpr int32_t kIdAbort = 3;
inline constexpr int32_t kIdRetry = 4;
inline constexpr int32_t kIdIgnore = 5;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;
inline constexpr int32_t kIdTryAgain = 10;
inline constexpr int32_t kIdContinue = 11;

enum class TBoxIcon { None, Error, Question, Warning, Information };

struct TBoxLayout {
    std::vector<int32_t> buttons;  // results, in the order shown
    TBoxIcon icon = TBoxIcon::None;
    size_t defaultButton = 0;       // index into buttons
    std::optional<int32_t> escape;  // what Escape gives; none: Escape does nothing
};

// Nothing for a button set, icon or default button that is none of the
// above (a default past the last button is the first, as the system does).
// Other bits (modality, placement) change nothing here.
std::optional<TBoxLayout> DecodeBoxType(uint32_t type);

// The Russian caption of a button's result.
const char* ButtonText(int32_t result);

}  // namespace orb
