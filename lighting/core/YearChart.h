// The year at a glance, from the day list alone (corrections are not
// applied): how long the lighting burns by load, and the chart of the
// switching state with one pixel column per calendar day of a common year
// and one pixel row per five minutes of the day. The state in force is the
// one of the last point passed, so an evening's state runs on through
// midnight, and 1 January starts in the state the year ends with.
#pragma once

#include "asuno/AsunoRecords.h"

#include <QString>

#include <array>
#include <cstdint>

struct TYearTotals {
    int32_t Burning = 0;    // minutes with any contactor on
    int32_t Full = 0;       // all three on (100 %)
    int32_t TwoThirds = 0;  // two on (66 %)
    int32_t OneThird = 0;   // one on (33 %)

    bool operator==(const TYearTotals&) const = default;
};

// Points out of time order count in list order: a point earlier in the day
// than the one before it takes minutes back, so totals may go negative.
TYearTotals YearTotals(const TAsunoDayList& days);
// "Время работы : " with each load that burned: "(100%: 12ч. 5м.)".
QString WorkTimeText(const TYearTotals& totals);
// "Всего : ..." and the equivalent at full load.
QString TotalTimeText(const TYearTotals& totals);

// The chart's geometry.
constexpr int kChartWidth = 380;
constexpr int kChartHeight = 305;
constexpr int kChartDays = 365;
constexpr int kChartPixelsPerHour = 12;
constexpr int kChartDayBottom = 24 * kChartPixelsPerHour;  // 24:00
constexpr std::array<int, TAsunoDayList::Months> kCommonYearMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A state of the lighting: how many contactors are on and the dimmer level.
struct TChartState {
    int ContactorsOn = 0;
    int DimmerLevel = 0;
};

inline int ChartY(const TAsunoSwitch& point) { return point.GetHour() * kChartPixelsPerHour + point.GetMinute() / 5; }

// Goes through the calendar days in order. For each stretch of a day spent
// in one state it calls stretch(x, fromY, toY, state, minutes): the day's
// column, where the stretch starts and ends on the chart and how many
// minutes it lasts (negative for a point earlier than the one before it).
template <typename Stretch>
void WalkYear(const TAsunoDayList& days, Stretch&& stretch) {
    auto stateOf = [](const TAsunoSwitch& point) { return TChartState{point.ContactorsOn(), point.GetDimmer()}; };
    TChartState state;
    for (int slot = TAsunoDayList::SlotCount - 1; slot >= 0; --slot) {
        const TAsunoDay& day = days.Items(slot);
        if (day.Count() > 0) {
            state = stateOf(day.Items(day.Count() - 1));
            break;
        }
    }
    int x = 0;
    for (int month = 0; month < TAsunoDayList::Months; ++month) {
        for (int dayOfMonth = 1; dayOfMonth <= kCommonYearMonthDays[month]; ++dayOfMonth, ++x) {
            int previousMinute = 0;
            int previousY = 0;
            for (const TAsunoSwitch& point : days.Items(TAsunoDayList::SlotIndex(month, dayOfMonth))) {
                const int minute = point.GetHour() * 60 + point.GetMinute();
                const int y = ChartY(point);
                stretch(x, previousY, y, state, minute - previousMinute);
                previousMinute = minute;
                previousY = y;
                state = stateOf(point);
            }
            stretch(x, previousY, kChartDayBottom, state, 24 * 60 - previousMinute);
        }
    }
}
