// The economy and dimmer windows of the night: eight events set on four pairs
// of track bars (KM1 off/on, KM2 off/on, KM3 off/on, dimmer start/end).
#pragma once

#include <array>
#include <cstdint>

struct TEconomyEvent {
    uint8_t Hour = 0;      // 0..23
    uint8_t Minute = 0;    // 0 or 30
    int32_t Position = 0;  // track-bar position 0..24: 18:00 + Position x 30 min
    uint8_t Mask = 0;      // AND mask (switch-off) or OR mask (switch-on) of the contactors
    uint8_t Level = 0;     // dimmer level 0..3
    uint8_t Active = 0;    // 1: the two bars of the pair stand apart
    uint8_t Enabled = 0;   // 1: the pair took part in the last generation

    bool operator==(const TEconomyEvent&) const = default;
};

constexpr int EconomyEventCount = 8;
using TEconomyEvents = std::array<TEconomyEvent, EconomyEventCount>;

enum TEconomyEventIndex : int {
    KM1Off = 0,
    KM1On = 1,
    KM2Off = 2,
    KM2On = 3,
    KM3Off = 4,
    KM3On = 5,
    DimmerStart = 6,
    DimmerEnd = 7,
};

constexpr int MidnightPosition = 12;
constexpr int LastPosition = 24;

// A switch-on mask has its low four bits clear and is combined by OR; any
// other mask is a switch-off mask, combined by AND.
bool IsSwitchOnMask(uint8_t mask);
uint8_t CombineMask(uint8_t state, uint8_t mask);
// The time a track-bar position stands for (position 0 is 18:00, 12 is
// 00:00, 24 is 06:00).
void PositionToTime(int position, uint8_t& hour, uint8_t& minute);

// The events as a fresh window holds them: every bar at midnight, inactive,
// each event with its own mask.
TEconomyEvents InitialEconomyEvents();

// Moves one bar (event 0..7) to a position, keeping the pair's rules: the
// two bars of a pair stand together or at least 2 positions apart, and the
// first never after the second. dimmerLevel is taken by the dimmer start.
// Returns the position the bar ends at.
int MoveEconomyBar(TEconomyEvents& events, int event, int position, uint8_t dimmerLevel);
