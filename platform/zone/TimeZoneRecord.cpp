/*
 * Describes a QTimeZone for one year. The offsets at midnight UTC on 1 January and 1 July give the
 * standard and daylight offsets. The first change into daylight time and the first change out of
 * it in the year's transitions each become a rule through RuleOf.
 */
#include "TimeZoneRecord.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace {

int Offset(const QTimeZone& zone, int year, int month) {
    return zone.offsetFromUtc(QDateTime(QDate(year, month, 1), QTime(0, 0), Qt::UTC));
}

// The change as a rule. The wall clock before the change names its time, as
// the rule is read against dates that are themselves wall-clock times.
TZoneTransition RuleOf(const QTimeZone& zone, const QDateTime& atUtc) {
    const int offsetBefore = zone.offsetFromUtc(atUtc.addSecs(-1));
    // The offset one second before the change is the one still in force. For example, a change at
    // 01:00 UTC from +01:00 gives a wall time of 02:00, so TimeOfDayMs is 7200000.
    const QDateTime wall = atUtc.toUTC().addSecs(offsetBefore);
    const QDate date = wall.date();
    TZoneTransition rule;
    rule.Month = date.month();
    // Qt counts Monday as 1 and Sunday as 7; taking it modulo 7 makes Sunday 0.
    rule.DayOfWeek = date.dayOfWeek() % 7;
    // Any day among the month's last seven is 5, even when it is also the fourth: 25 March gives
    // 32 > 31, so 5, while 8 March gives (8-1)/7+1 = 2.
    rule.Occurrence = date.day() + 7 > date.daysInMonth() ? 5 : (date.day() - 1) / 7 + 1;
    rule.TimeOfDayMs = wall.time().msecsSinceStartOfDay();
    return rule;
}

}  // namespace

int StandardOffsetSeconds(const QTimeZone& zone, int year) {
    return std::min(Offset(zone, year, 1), Offset(zone, year, 7));
}

TTimeZoneRecord TimeZoneRecord(const QTimeZone& zone, int year) {
    TTimeZoneRecord record;
    record.StandardOffsetSeconds = StandardOffsetSeconds(zone, year);
    const int daylightOffset = std::max(Offset(zone, year, 1), Offset(zone, year, 7));
    if (daylightOffset == record.StandardOffsetSeconds)
        return record;
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);
    TZoneTransition daylight, standard;
    for (const QTimeZone::OffsetData& change : zone.transitions(from, to.addMSecs(-1))) {
        const bool intoDaylight = change.offsetFromUtc > record.StandardOffsetSeconds;
        TZoneTransition& rule = intoDaylight ? daylight : standard;
        // Only the first change of each kind in the year is kept.
        if (rule.Month == 0)
            rule = RuleOf(zone, change.atUtc);
    }
    if (daylight.Month == 0 || standard.Month == 0)
        return record;
    // A standard offset of 3600 s and a daylight offset of 7200 s give -(3600)/60 = -60.
    record.DaylightBiasMinutes = -(daylightOffset - record.StandardOffsetSeconds) / 60;
    record.DaylightStart = daylight;
    record.StandardStart = standard;
    return record;
}
