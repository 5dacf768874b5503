/*
 * Builds a whole year of switching points from sun times. TYearGenerator checks the input ranges
 * and prepares the economy events: enabled flags, dimmer levels, and cumulative work slots. It
 * then walks every day slot in calendar order, computing the local morning switch-off and evening
 * switch-on and placing economy points around them. The white-night run and the summer hour carry
 * from day to day, so that order is required. The first day whose placed time leaves its day ends
 * the run with an error.
 */
#include "ScheduleGenerator.h"

#include "SunRiseTime.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MinutesPerHour = 60;
constexpr int MinutesPerDay = 1440;
constexpr int Noon = 720;
// Used as the set hour when a day has no twilight period or the sun stays up; it splits to 23:59.
constexpr double AllNightSet = 23.999;

struct TInputRange {
    int TGeneratorInputs::*field;
    int low;
    int high;
    const char* message;
};

const TInputRange InputRanges[] = {
    {&TGeneratorInputs::Latitude, 0, 90, "Широта должна быть от 0 до 90 градусов."},
    {&TGeneratorInputs::Longitude, 0, 180, "Долгота должна быть от 0 до 180 градусов."},
    {&TGeneratorInputs::TimeZone, 0, 14, "Часовой пояс должен быть от 0 до 14 часов."},
    {&TGeneratorInputs::Twilight, 0, 18, "Сумерки должны быть от 0 до 18 градусов."},
    {&TGeneratorInputs::Precision, 1, 60, "Точность должна быть от 1 до 60 минут."},
    {&TGeneratorInputs::MinimumWorkHours, 0, 4, "Минимальное время работы должно быть от 0 до 4 часов."},
};

// Returns the message of the first field out of range in table order, or an empty string.
QString CheckInputs(const TGeneratorInputs& inputs) {
    for (const TInputRange& range : InputRanges) {
        const int value = inputs.*range.field;
        if (value < range.low || value > range.high)
            return QString::fromUtf8(range.message);
    }
    return {};
}

// Day of the month of the last Sunday of a month with 31 days.
int LastSunday(int year, int month) {
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a Wednesday 31st gives 31 - 3 = 28.
    const int weekdayFromSunday = QDate(year, month, 31).dayOfWeek() % 7;
    return 31 - weekdayFromSunday;
}

// A clock time split from hours toward zero, as whole minutes.
struct TClock {
    int hour = 0;
    int minute = 0;
    int Minutes() const { return hour * MinutesPerHour + minute; }
};

TClock SplitHours(double hours) {
    const double whole = std::trunc(hours);
    // Both parts truncate toward zero, so a negative time keeps its sign in each: -0.5 gives 0 h
    // -30 min.
    return {static_cast<int>(whole), static_cast<int>(std::trunc((hours - whole) * 60))};
}

// Runs once per set of inputs; its day-state fields carry from one day to the next.
class TYearGenerator {
public:
    explicit TYearGenerator(const TGeneratorInputs& inputs) : in_(inputs) {}

    TGeneratorResult Run();

private:
    void Prepare();
    void SetDimmerLevelsOfContactorEvents();
    void MergeWorkEvents();
    bool GenerateDay(int month, int day);
    void PlaceMorning(int slot, const TClock& off, bool skip);
    uint8_t SwitchOnState(const TClock& on, bool nextDay) const;
    void PlaceEvening(int slot, bool nextDay, const TClock& on, uint8_t state, bool skip);
    void Place(int slot, int hour, int minute, uint8_t contactors, uint8_t level);
    bool Fails(int month, int day, const TClock& time);
    bool HasEconomy() const { return out_.WorkEventCount > 1; }

    TGeneratorInputs in_;
    TGeneratedSchedule out_;
    TSunRiseTime sun_;
    // Bits of every contactor that takes part, the state a switch-on starts from.
    uint8_t allOn_ = 0;
    // Consecutive days with twilight asked for but no twilight period.
    int whiteNightRun_ = 0;
    // 0 or 1, set on the last Sunday of March and cleared on the last Sunday of October.
    int summerHour_ = 0;
    int lastSundayOfMarch_ = 0;
    int lastSundayOfOctober_ = 0;
    QString error_;
};

TGeneratorResult TYearGenerator::Run() {
    if (QString problem = CheckInputs(in_); !problem.isEmpty())
        return {std::nullopt, problem};
    Prepare();
    for (int month = 0; month < TAsunoDayList::Months; ++month) {
        for (int day = 1; day <= TAsunoDayList::DaysPerMonth; ++day) {
            if (!GenerateDay(month, day))
                return {std::nullopt, error_};
        }
    }
    return {std::move(out_), {}};
}

void TYearGenerator::Prepare() {
    TEconomyEvents& events = in_.EconomyEvents;
    const uint8_t pairs[] = {in_.KM1, in_.KM2, in_.KM3, in_.Dimmer};
    for (int i = 0; i < EconomyEventCount; ++i)
        events[i].Enabled = pairs[i / 2];
    SetDimmerLevelsOfContactorEvents();
    allOn_ = static_cast<uint8_t>((in_.KM1 ? TAsunoSwitch::KM1 : 0) | (in_.KM2 ? TAsunoSwitch::KM2 : 0) |
                                  (in_.KM3 ? TAsunoSwitch::KM3 : 0));
    MergeWorkEvents();
    out_.EconomyEvents = events;
    out_.Days.Fill();
    // Months are 1-based here, while GenerateDay compares the 0-based months 2 and 9.
    lastSundayOfMarch_ = LastSunday(in_.Year, 3);
    lastSundayOfOctober_ = LastSunday(in_.Year, 10);
}

// A contactor event inside the dimmer window dims with it; one outside takes
// the window end's level. Done whether or not the dimmer takes part.
void TYearGenerator::SetDimmerLevelsOfContactorEvents() {
    TEconomyEvents& events = in_.EconomyEvents;
    const TEconomyEvent& start = events[DimmerStart];
    const TEconomyEvent& end = events[DimmerEnd];
    // Start and end at one position mean there is no dimmer window, so the levels stay as they
    // were.
    if (start.Position == end.Position)
        return;
    for (int k = KM1Off; k <= KM3On; ++k) {
        const int position = events[k].Position;
        // The comparisons are strict, so an event exactly on the start or end keeps its level.
        // Example: start 4, end 10; an event at 6 takes the start level.
        if (position > start.Position && position < end.Position) {
            events[k].Level = start.Level;
        } else if (position < start.Position || position > end.Position) {
            events[k].Level = end.Level;
        }
    }
}

void TYearGenerator::MergeWorkEvents() {
    std::vector<TEconomyEvent> taking;
    for (const TEconomyEvent& event : in_.EconomyEvents) {
        if (event.Enabled && event.Active)
            taking.push_back(event);
    }
    // A stable sort keeps index order among equal positions, so masks at one position combine in
    // event order.
    std::stable_sort(taking.begin(), taking.end(),
                     [](const TEconomyEvent& a, const TEconomyEvent& b) { return a.Position < b.Position; });

    TEconomyEvents& merged = out_.WorkEvents;
    merged = {};
    int count = 0;
    if (taking.empty()) {
        merged[0].Mask = allOn_;
        count = 1;
    }
    for (const TEconomyEvent& event : taking) {
        if (count == 0) {
            merged[0] = event;
            merged[0].Mask = CombineMask(allOn_, event.Mask);
            count = 1;
        } else if (event.Position == merged[count - 1].Position) {
            TEconomyEvent& slot = merged[count - 1];
            slot.Mask = CombineMask(slot.Mask, event.Mask);
            if (event.Level > 0)
                slot.Level = event.Level;
        } else {
            merged[count] = event;
            // Each mask is applied to the state the slot before left, so every slot holds the full
            // contactor state after that point.
            merged[count].Mask = CombineMask(merged[count - 1].Mask, event.Mask);
            ++count;
        }
    }
    out_.WorkEventCount = count;
}

bool TYearGenerator::GenerateDay(int month, int day) {
    const int slot = TAsunoDayList::SlotIndex(month, day);
    const int twilight = in_.Twilight;
    TSunTimes sun = sun_.CalcSunTimes(in_.Latitude, 0, month + 1, 0.0, day, in_.Year, twilight);

    // Counts consecutive white nights only while twilight is asked for; any other day resets the
    // count to 0.
    whiteNightRun_ = sun.TwilightHours == 0 && twilight > 0 ? whiteNightRun_ + 1 : 0;
    if (sun.TwilightHours == 0 || sun.UpAllDay) {
        sun.Rise = 0.0;
        sun.Set = AllNightSet;
    }
    if (sun.DownAllDay) {
        sun.Rise = 12.0;
        sun.Set = 12.0;
        sun.TwilightHours = 0.0;
    }
    out_.SunRiseHours[slot] = sun.Rise;
    out_.SunSetHours[slot] = sun.Set;

    const double rawOff = twilight > 0 ? sun.Rise - sun.TwilightHours : sun.Rise;
    const double rawOn = twilight > 0 ? sun.Set + sun.TwilightHours : sun.Set;

    // To the place and its zone, cut to the precision toward zero.
    const int shift = -4 * in_.Longitude + MinutesPerHour * in_.TimeZone;
    auto localClock = [&](const TClock& ut) {
        // Integer division truncates toward zero, so a negative total gives a negative hour or
        // minute, which is handled below as the previous day.
        const int minutes = (ut.Minutes() + shift) / in_.Precision * in_.Precision;
        return TClock{minutes / MinutesPerHour, minutes % MinutesPerHour};
    };
    TClock off = localClock(SplitHours(rawOff));
    TClock on = localClock(SplitHours(rawOn));

    // Days run in order, so summerHour_ keeps its value from the March switch day through the day
    // before the October one.
    if (in_.SummerTime) {
        if (month == 2 && day == lastSundayOfMarch_)
            summerHour_ = 1;
        if (month == 9 && day == lastSundayOfOctober_)
            summerHour_ = 0;
        off.hour += summerHour_;
        on.hour += summerHour_;
    }
    const bool onNextDay = on.hour >= 24;
    if (onNextDay)
        on.hour %= 24;
    const bool offPreviousDay = off.hour < 0 || off.minute < 0;
    if (offPreviousDay) {
        // Example: -80 minutes, stored as hour -1 and minute -20, becomes 22:40; hour -1 with
        // minute 0 becomes 23:00.
        if (off.minute != 0) {
            off.minute = (off.minute + 60) % 60;
            off.hour = (off.hour + 23) % 24;
        } else {
            off.hour = (off.hour + 24) % 24;
        }
    }

    const bool skipMorning = (whiteNightRun_ > 1 && twilight != 0) || sun.UpAllDay || sun.NoSunrise || sun.DownAllDay;
    const bool skipEvening =
        (sun.TwilightHours == 0 && twilight != 0) || sun.UpAllDay || sun.NoSunset || sun.DownAllDay;
    // Only a time that is placed must lie within its day: a switch-on that
    // no contactor takes is not placed.
    const uint8_t onState = SwitchOnState(on, onNextDay);
    // Times the wrapping above left out of range, such as a switch-off hour of 24 or more, fail
    // here.
    if ((!skipMorning && Fails(month, day, off)) || (!skipEvening && onState != 0 && Fails(month, day, on)))
        return false;

    // A switch-off before midnight belongs to the previous slot; slot 0 wraps to the last one.
    PlaceMorning(offPreviousDay ? PreviousSlot(slot) : slot, off, skipMorning);
    PlaceEvening(onNextDay ? NextSlot(slot) : slot, onNextDay, on, onState, skipEvening);
    return true;
}

bool TYearGenerator::Fails(int month, int day, const TClock& time) {
    if (time.hour >= 0 && time.hour < 24 && time.minute >= 0 && time.minute < 60)
        return false;
    error_ = QString::fromUtf8(
                 "Время переключения %1.%2 выходит за пределы суток: проверьте долготу и часовой "
                 "пояс. Расписание не изменено.")
                 .arg(day, 2, 10, QLatin1Char('0'))
                 .arg(month + 1, 2, 10, QLatin1Char('0'));
    return true;
}

void TYearGenerator::PlaceMorning(int slot, const TClock& off, bool skip) {
    if (skip) {
        // No morning that day: whatever the day held is dropped as well.
        out_.Days.Items(slot).Clear();
        return;
    }
    if (HasEconomy()) {
        const int minimumWork = in_.MinimumWorkHours;
        for (int i = 0; i < out_.WorkEventCount; ++i) {
            const TEconomyEvent& event = out_.WorkEvents[i];
            // Only points after midnight belong to the morning. Example: point 02:00, minimum 1 h,
            // switch-off 06:30 gives 180 < 390, so the point is placed.
            if (event.Position < MidnightPosition)
                continue;
            if ((event.Hour + minimumWork) % 24 * MinutesPerHour + event.Minute < off.Minutes()) {
                Place(slot, event.Hour % 24, event.Minute, event.Mask, event.Level);
            }
        }
    }
    // The switch-off comes after any economy points, with every contactor off and no dimming.
    Place(slot, off.hour, off.minute, 0, 0);
}

// The contactors the switch-on takes: all that take part, or what the last
// economy slot before it left on.
uint8_t TYearGenerator::SwitchOnState(const TClock& on, bool nextDay) const {
    uint8_t state = allOn_;
    if (!HasEconomy())
        return state;
    const int minimumWork = in_.MinimumWorkHours;
    const int onAfterMidnight = on.Minutes() + (nextDay ? MinutesPerDay : 0);
    for (int i = 0; i < out_.WorkEventCount; ++i) {
        const TEconomyEvent& event = out_.WorkEvents[i];
        if (event.Position < MidnightPosition + minimumWork &&
            (event.Hour - minimumWork) * MinutesPerHour + event.Minute <= onAfterMidnight) {
            // Slots are in time order, so the last matching one wins. Example: minimum 1 h and
            // switch-on at 21:30 (1290); a point at 22:00 gives 1260 <= 1290.
            state = event.Mask;
        }
    }
    return state;
}

void TYearGenerator::PlaceEvening(int slot, bool nextDay, const TClock& on, uint8_t state, bool skip) {
    if (skip)
        return;
    const int minimumWork = in_.MinimumWorkHours;
    const int onMinutes = on.Minutes();
    const TEconomyEvent& dimmerStart = out_.EconomyEvents[DimmerStart];
    const int dimmerMinutes = dimmerStart.Hour * MinutesPerHour + dimmerStart.Minute;
    // Dimmed only when the dimmer start comes before the switch-on within the same half of the
    // day. Example: start 23:00 with switch-on 23:30 dims; start 00:30 with switch-on 17:00 does
    // not.
    const bool dimmed = dimmerMinutes < onMinutes && (dimmerMinutes > Noon || onMinutes < Noon);
    if (state != 0)
        Place(slot, on.hour, on.minute, state, dimmed ? dimmerStart.Level : 0);

    if (!HasEconomy() || nextDay)
        return;
    for (int i = 0; i < out_.WorkEventCount; ++i) {
        const TEconomyEvent& event = out_.WorkEvents[i];
        if (event.Position < MidnightPosition &&
            (event.Hour - minimumWork) * MinutesPerHour + event.Minute >= onMinutes) {
            Place(slot, event.Hour, event.Minute, event.Mask, event.Level);
        }
    }
}

void TYearGenerator::Place(int slot, int hour, int minute, uint8_t contactors, uint8_t level) {
    // A ninth point of a day is dropped by the list itself.
    out_.Days.Items(slot).Add(static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), contactors, level);
}

}  // namespace

// Example: slot 0 wraps to the last slot, and NextSlot wraps the last slot back to 0.
int PreviousSlot(int slot) { return (slot + TAsunoDayList::SlotCount - 1) % TAsunoDayList::SlotCount; }

int NextSlot(int slot) { return (slot + 1) % TAsunoDayList::SlotCount; }

TGeneratorResult GenerateYearSchedule(const TGeneratorInputs& inputs) { return TYearGenerator(inputs).Run(); }
