// The controller's requests by name: every kind and code the program sends,
// declared once. Windows build their requests from these, the simulator
// answers them, and tests name them the same way.
#pragma once

#include <cstdint>

struct TRequestCode {
    uint8_t Kind = 0;
    uint8_t Code = 0;

    constexpr bool operator==(const TRequestCode&) const = default;
};

// Request kinds; a kind's codes follow below.
enum TRequestKind : uint8_t {
    rkParams = 0,
    rkEvents = 1,  // code n reads registrator n
    rkFile = 2,
    rkCommand = 3,
    rkNoAnswer = 4,
    rkGpio = 5,
    rkChannels = 6,
    rkSchedule = 7,
};

namespace tc65 {

inline constexpr TRequestCode kReadParams{rkParams, 0};
inline constexpr TRequestCode kWriteParams{rkParams, 2};

inline constexpr uint8_t kRegistratorCount = 7;  // codes 0..6 of rkEvents
inline constexpr TRequestCode kClearRegistrators{rkEvents, 31};
constexpr TRequestCode ReadEvents(uint8_t registrator) { return {rkEvents, registrator}; }

inline constexpr TRequestCode kFileBlock{rkFile, 0};

inline constexpr TRequestCode kGarbageCollection{rkCommand, 0};
inline constexpr TRequestCode kPowerOff{rkCommand, 1};
inline constexpr TRequestCode kHotRestart{rkCommand, 2};
inline constexpr TRequestCode kRestart{rkCommand, 4};
inline constexpr TRequestCode kAtCommand{rkCommand, 5};
inline constexpr TRequestCode kTimeSync{rkCommand, 6};
inline constexpr TRequestCode kStartUpdate{rkCommand, 7};
inline constexpr TRequestCode kSetEthalon{rkCommand, 8};
inline constexpr TRequestCode kColdReset{rkCommand, 9};
inline constexpr TRequestCode kItvSetTime{rkCommand, 10};
inline constexpr TRequestCode kToggleSim{rkCommand, 12};
inline constexpr TRequestCode kBeforeTransfer{rkCommand, 13};
inline constexpr TRequestCode kAfterTransfer{rkCommand, 14};

// The commands the controller answers; it carries out the others (restarts,
// power-off, the update's start, the transfer marks) in silence, so the link
// waits for no answer to them.
inline constexpr TRequestCode kAnsweredCommands[] = {kGarbageCollection, kAtCommand,  kTimeSync,
                                                     kSetEthalon,        kItvSetTime, kToggleSim};
constexpr bool IsAnsweredCommand(TRequestCode request) {
    for (const TRequestCode& answered : kAnsweredCommands)
        if (answered == request)
            return true;
    return false;
}

inline constexpr TRequestCode kReadInputs{rkGpio, 0};
inline constexpr TRequestCode kSetOutput{rkGpio, 1};
inline constexpr TRequestCode kPulseOutput{rkGpio, 2};
inline constexpr TRequestCode kContactorOn{rkGpio, 3};
inline constexpr TRequestCode kContactorOff{rkGpio, 4};

inline constexpr TRequestCode kChannelStates{rkChannels, 0};
inline constexpr TRequestCode kStateInfo{rkChannels, 1};

inline constexpr TRequestCode kReadSchedule{rkSchedule, 0};
inline constexpr TRequestCode kWriteDays{rkSchedule, 2};
inline constexpr TRequestCode kReadCorrections{rkSchedule, 3};
inline constexpr TRequestCode kWriteCorrections{rkSchedule, 5};

}  // namespace tc65
