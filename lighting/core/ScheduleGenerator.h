// The yearly switching schedule computed from sunrise and sunset: every day
// slot gets a switch-off in the morning and a switch-on in the evening, at
// the place and in its zone, cut to the chosen precision, with summer time
// and the economy and dimmer points of the night.
#pragma once

#include "EconomyEvents.h"
#include "asuno/AsunoRecords.h"

#include <QString>

#include <array>
#include <optional>

struct TGeneratorInputs {
    int Latitude = 56;         // degrees north, 0..90
    int Longitude = 37;        // degrees east, 0..180
    int TimeZone = 3;          // hours east of Greenwich, 0..14
    int Twilight = 0;          // depression in degrees, 0 (none) .. 18
    int Precision = 1;         // minutes, 1..60
    int MinimumWorkHours = 1;  // 0..4
    bool SummerTime = false;
    bool KM1 = true;
    bool KM2 = true;
    bool KM3 = true;
    bool Dimmer = false;
    TEconomyEvents EconomyEvents = InitialEconomyEvents();
    int Year = 2000;
};

using TDayHours = std::array<double, TAsunoDayList::SlotCount>;

struct TGeneratedSchedule {
    TAsunoDayList Days;
    // The economy events with this generation's Enabled bytes and the
    // contactor events' dimmer levels; they stay for later generations.
    TEconomyEvents EconomyEvents{};
    // The enabled, active events in time order, merged into slots; each
    // slot's Mask is the contactor state after it.
    TEconomyEvents WorkEvents{};
    int WorkEventCount = 0;
    TDayHours SunRiseHours{};  // by slot index, hours UT at Greenwich
    TDayHours SunSetHours{};
};

struct TGeneratorResult {
    std::optional<TGeneratedSchedule> Schedule;  // set only when the whole year was made
    QString Error;                               // why not, for the operator
};

// Inputs out of range, or a place and zone so far apart that a switch time
// leaves its day, give an error and no schedule: never half a year.
TGeneratorResult GenerateYearSchedule(const TGeneratorInputs& inputs);

// Day slot index -> index of the slot before / after it in the year's order
// of 31-day months, 31 December wrapping to 1 January.
int PreviousSlot(int slot);
int NextSlot(int slot);
