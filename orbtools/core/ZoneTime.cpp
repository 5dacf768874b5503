/*
 * Works out the yearly dates on which a zone's rules change its offset. It decides whether a
 * moment lies in the daylight zone (1) or the standard zone (0) and shifts moments between the two
 * by the daylight bias. It also builds the system zone's record and caches it for the current year
 * in each thread.
 */
#include "core/ZoneTime.h"

#include "core/DateSteps.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

namespace orb {

namespace {

// 1899-12-30, day 0 of the scale, was a Saturday.
int DayOfWeek(int64_t day) { return static_cast<int>(((day + 6) % 7 + 7) % 7); }

// Holds the cached record together with the TZ value it was built under and the span of seconds it
// is valid for.
struct TSystemZoneCache {
    bool made = false;
    bool tzSet = false;
    std::string tz;
    int64_t validFrom = 0;  // the current year's span, in seconds since 1970
    int64_t validUntil = 0;
    TTimeZoneRecord record;
};

// The cache is reused only while TZ is set or unset as before, with the same text, and while now
// lies within the cached year. Changing TZ or passing New Year rebuilds it.
bool CacheHolds(const TSystemZoneCache& cache, const char* tz, int64_t now) {
    return cache.made && cache.tzSet == (tz != nullptr) && (!tz || cache.tz == tz) && now >= cache.validFrom &&
           now < cache.validUntil;
}

}  // namespace

std::optional<TDateTime> ChangeDate(int year, const TZoneTransition& rule) {
    if (rule.Month < 1 || rule.Month > 12 || year < 1 || year > 9999)
        return std::nullopt;
    const int64_t first = DayNumber(year, rule.Month, 1);
    // DayOfWeek counts Sunday as 0. The day of the first matching weekday is taken, then whole
    // weeks are added for each occurrence after the first. If the 1st is a Wednesday and the rule
    // asks for Sunday, (0 − 3 + 7) % 7 = 4 gives day 5.
    int day = 1 + (rule.DayOfWeek - DayOfWeek(first) + 7) % 7 + 7 * (std::max(rule.Occurrence, 1) - 1);
    // An occurrence past the month's end steps back a week at a time. Occurrence 5 in a 31-day
    // month gives 33, then 26, so it means the last such weekday.
    while (day > DaysInMonth(year, rule.Month))
        day -= 7;
    return static_cast<double>((first + day - 1) * 86400000LL + rule.TimeOfDayMs) / kMsPerDay;
}

int ZoneOfDateTime(TDateTime d, const TTimeZoneRecord& zone) {
    const std::optional<TDateTimeFields> f = SplitDateTime(d);
    if (!f || zone.StandardStart.Month == 0)
        return 0;
    const std::optional<TDateTime> start = ChangeDate(f->Year, zone.DaylightStart);
    const std::optional<TDateTime> end = ChangeDate(f->Year, zone.StandardStart);
    if (!start || !end)
        return 0;
    // Compared on the millisecond grid D was split on.
    const TDateTime at = EncodeDateTime(*f);
    // When the daylight period lies inside the year, the daylight zone is the span from start up
    // to end.
    if (*start < *end)
        return *start <= at && at < *end ? 1 : 0;
    // When daylight starts after standard time in the year, the daylight zone wraps over New Year.
    // Equal dates give the standard zone.
    if (*end < *start)
        return at >= *start || at < *end ? 1 : 0;
    return 0;
}

TDateTime MoveBetweenZones(int32_t zone1, int32_t zone2, TDateTime d, const TTimeZoneRecord& zone) {
    if (zone.DaylightStart.Month == 0)
        return d;
    // For example, moving from zone 0 to zone 1 with a bias of 60 adds 60 minutes. If AddMinutes
    // gives no value, d is returned unchanged.
    const int64_t minutes = (int64_t(zone2) - zone1) * zone.DaylightBiasMinutes;
    return AddMinutes(d, minutes).value_or(d);
}

const TTimeZoneRecord& SystemZoneRecord() {
    // The cache is per thread, so the returned reference is to this thread's record and stays
    // valid until the next rebuild on the same thread.
    thread_local TSystemZoneCache cache;
    const char* tz = std::getenv("TZ");
    const int64_t now = std::time(nullptr);
    if (CacheHolds(cache, tz, now))
        return cache.record;
    // A TZ naming no zone is universal time, as for the C library.
    const QTimeZone system = QTimeZone::systemTimeZone();
    const QTimeZone zone = system.isValid() ? system : QTimeZone::utc();
    const int year = QDateTime::currentDateTimeUtc().toTimeZone(zone).date().year();
    cache.made = true;
    cache.tzSet = tz != nullptr;
    cache.tz = tz ? tz : "";
    // The validity span runs from local midnight on 1 January of the zone's current year to local
    // midnight on 1 January of the next year.
    cache.validFrom = QDateTime(QDate(year, 1, 1), QTime(0, 0), zone).toSecsSinceEpoch();
    cache.validUntil = QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), zone).toSecsSinceEpoch();
    cache.record = TimeZoneRecord(zone, year);
    return cache.record;
}

}  // namespace orb
