/*
 * Packs a switch point's hour, minute, contactor mask and dimmer level into its two bytes and
 * reads them back, converts its hour and minute to and from a day-fraction time, and keeps each
 * list within its limit. Each setter masks out only its own field of the shared byte and keeps the
 * other field that byte carries.
 */
#include "asuno/AsunoRecords.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {
constexpr uint8_t HourBits = 0x1F;
constexpr uint8_t MinuteBits = 0x3F;
constexpr uint8_t DimmerBits = 0xC0;
constexpr int64_t MsPerDay = 86400000;
}  // namespace

// Each field is masked before it is combined, so out-of-range bits cannot spill into a neighbour:
// hour 18, minute 30, contactors KM1|KM3 and dimmer 2 give first 0xB2 and second 0x9E.
TAsunoSwitch::TAsunoSwitch(uint8_t hour, uint8_t minute, uint8_t contactors, uint8_t dimmer)
    : first_(static_cast<uint8_t>((hour & HourBits) | (contactors & AllContactors))),
      second_(static_cast<uint8_t>((minute & MinuteBits) | ((dimmer & 3) << 6))) {}

void TAsunoSwitch::SetHour(uint8_t hour) {
    first_ = static_cast<uint8_t>((first_ & AllContactors) | (hour & HourBits));
}

void TAsunoSwitch::SetMinute(uint8_t minute) {
    second_ = static_cast<uint8_t>((second_ & DimmerBits) | (minute & MinuteBits));
}

void TAsunoSwitch::SetContactors(uint8_t contactors) {
    first_ = static_cast<uint8_t>((first_ & HourBits) | (contactors & AllContactors));
}

void TAsunoSwitch::SetDimmer(uint8_t dimmer) {
    second_ = static_cast<uint8_t>((second_ & MinuteBits) | ((dimmer & 3) << 6));
}

int TAsunoSwitch::ContactorsOn() const { return std::popcount(GetContactors()); }

// 18:30 gives 1110 / 1440, about 0.7708.
double TAsunoSwitch::GetTime() const { return (GetHour() * 60 + GetMinute()) / 1440.0; }

void TAsunoSwitch::SetTime(double dateTime) {
    // The time of a date-time before day 0 is still counted forward from its
    // midnight, hence the absolute fraction; a fraction that rounds up to a
    // whole day is midnight.
    const double fraction = std::fabs(dateTime - std::trunc(dateTime));
    // For 45000.75 the fraction 0.75 gives 64800000 ms, so hour 18 and minute 0; for -1.25 the
    // fraction is 0.25, so 06:00.
    const int64_t ms = std::llround(fraction * MsPerDay) % MsPerDay;
    SetHour(static_cast<uint8_t>(ms / 3600000));
    SetMinute(static_cast<uint8_t>(ms / 60000 % 60));
}

int TAsunoSwitchList::Add(uint8_t first, uint8_t second) {
    // The limit is checked before anything is built, so a full list stays unchanged.
    if (Count() >= MaxPoints)
        return -1;
    return Append(TAsunoSwitch(first, second));
}

int TAsunoSwitchList::Add(uint8_t hour, uint8_t minute, uint8_t contactors, uint8_t dimmer) {
    if (Count() >= MaxPoints)
        return -1;
    return Append(TAsunoSwitch(hour, minute, contactors, dimmer));
}

void TAsunoSwitchList::SortByTime() {
    // The key is minutes since midnight, so 06:05 sorts as 365; stable_sort is what keeps points
    // with equal keys in their added order.
    std::stable_sort(items_.begin(), items_.end(), [](const TAsunoSwitch& a, const TAsunoSwitch& b) {
        return a.GetHour() * 60 + a.GetMinute() < b.GetHour() * 60 + b.GetMinute();
    });
}

// Clearing first discards any earlier days, and the loop order places each day at its SlotIndex,
// so month 1, day 1 lands at index 31.
void TAsunoDayList::Fill() {
    items_.clear();
    items_.reserve(SlotCount);
    for (int month = 0; month < Months; ++month) {
        for (int day = 1; day <= DaysPerMonth; ++day) {
            items_.emplace_back(static_cast<uint8_t>(month), static_cast<uint8_t>(day));
        }
    }
}

int TAsunoCorrectionList::Add(const TCorrectionTime& correction) {
    if (Count() >= MaxCorrections)
        return -1;
    return Append(correction);
}
