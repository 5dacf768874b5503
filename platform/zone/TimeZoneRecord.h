// A time zone described the way the family's programs were written for: a
// standard offset, a daylight bias in minutes and the two yearly changes as
// rules (month, weekday, which of its kind in the month, time of day), taken
// from the zone data of one year.
#pragma once

#include <QTimeZone>

// A zone's standard offset in seconds: the smaller of its offsets on the
// first of January and the first of July of the year. That holds on both
// hemispheres and for zones whose data calls the winter time the summer one
// (Europe/Dublin gives +00:00).
int StandardOffsetSeconds(const QTimeZone& zone, int year);

// One yearly change. Month 0: the zone does not change.
struct TZoneTransition {
    int Month = 0;        // 1..12
    int DayOfWeek = 0;    // 0 Sunday .. 6 Saturday
    int Occurrence = 0;   // 1..4, or 5 for the last such weekday of the month
    int TimeOfDayMs = 0;  // on the clock in force before the change
};

struct TTimeZoneRecord {
    int StandardOffsetSeconds = 0;
    int DaylightBiasMinutes = 0;  // minus the minutes daylight time is ahead
    TZoneTransition DaylightStart;
    TZoneTransition StandardStart;
};

// The record of the zone from its changes in the year. Daylight time is any
// offset above the standard one; a zone whose January and July offsets agree,
// or that lacks either change in the year, has none (both months 0).
TTimeZoneRecord TimeZoneRecord(const QTimeZone& zone, int year);
