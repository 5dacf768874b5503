/*
 * Holds the rules of the eight night events, which form four pairs of track bars. A position maps
 * to a half-hour clock time, and a fresh set has every bar at midnight. MoveEconomyBar moves one
 * bar under its pair's spacing rules, then refreshes its time, the pair's Active flag, its mask
 * and its dimmer level.
 */
#include "EconomyEvents.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The mask each event carries: switch-off events clear their contactor,
// switch-on events set it; the dimmer events leave the contactors alone.
constexpr std::array<uint8_t, EconomyEventCount> Masks{0x7F, 0x80, 0xBF, 0x40, 0xDF, 0x20, 0xFF, 0x00};
// Smallest distance, in half-hour positions, that two bars of a pair may stand apart; a closer
// request snaps onto the partner.
constexpr int MinimumGap = 2;
}  // namespace

bool IsSwitchOnMask(uint8_t mask) { return (mask & 0x0F) == 0; }

uint8_t CombineMask(uint8_t state, uint8_t mask) {
    // Example: state 0x03 with mask 0xFE has low bits set, so AND gives 0x02.
    return IsSwitchOnMask(mask) ? static_cast<uint8_t>(state | mask) : static_cast<uint8_t>(state & mask);
}

void PositionToTime(int position, uint8_t& hour, uint8_t& minute) {
    // Example: position 5 gives 20:30, and position 13 gives 00:30.
    hour = static_cast<uint8_t>(position < MidnightPosition ? 18 + position / 2 : (position - MidnightPosition) / 2);
    minute = position % 2 ? 30 : 0;
}

TEconomyEvents InitialEconomyEvents() {
    TEconomyEvents events{};
    for (int i = 0; i < EconomyEventCount; ++i) {
        events[i].Position = MidnightPosition;
        PositionToTime(MidnightPosition, events[i].Hour, events[i].Minute);
        events[i].Mask = Masks[i];
    }
    return events;
}

int MoveEconomyBar(TEconomyEvents& events, int event, int position, uint8_t dimmerLevel) {
    const bool isFirst = event % 2 == 0;
    const int partner = isFirst ? event + 1 : event - 1;
    // at throws std::out_of_range for an event outside 0..7 before anything is written.
    const int other = events.at(partner).Position;
    position = std::clamp(position, 0, LastPosition);
    // Example: partner at 10, request 11: the distance of 1 is under the gap, so the bar joins the
    // partner and both events turn inactive.
    if (std::abs(position - other) < MinimumGap)
        position = other;
    if (isFirst && position > other)
        position = other;
    if (!isFirst && position < other)
        position = other;

    TEconomyEvent& moved = events[event];
    moved.Position = position;
    PositionToTime(position, moved.Hour, moved.Minute);
    const uint8_t active = position != other ? 1 : 0;
    moved.Active = active;
    events[partner].Active = active;
    moved.Mask = Masks[event];
    if (event == DimmerStart)
        moved.Level = dimmerLevel;
    if (event == DimmerEnd)
        moved.Level = 0;
    return position;
}
