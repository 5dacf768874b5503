// Wall-clock date-times against the system time zone's record: whether one
// lies in the daylight-saving period, and moving one between standard and
// daylight time. The record's changes are rules (the third Sunday of
// March ...), applied to the year of the date-time asked about.
#pragma once

#include "DateTimeScale.h"
#include "TimeZoneRecord.h"

#include <optional>

namespace orb {

// The day of the year's change by its rule, at its time of day: the
// occurrence-th such weekday of the month, the last one for an occurrence
// past the month's end. Nothing for a zone without that change.
std::optional<TDateTime> ChangeDate(int year, const TZoneTransition& rule);

// 1 when D lies in the daylight period (from the daylight start up to the
// standard start, across the new year in a southern zone), else 0.
int ZoneOfDateTime(TDateTime d, const TTimeZoneRecord& zone);
// D + (zone2 - zone1) x the daylight bias, in minutes (so cut to whole
// seconds), in a zone with daylight saving; otherwise, or when that would
// leave the years 1 to 9999, D itself.
TDateTime MoveBetweenZones(int32_t zone1, int32_t zone2, TDateTime d, const TTimeZoneRecord& zone);

// The record of the system time zone (TZ honoured) for the current year.
// Made again when TZ changes or the year turns; kept per thread, as reading
// the zone data costs far more than the answer.
const TTimeZoneRecord& SystemZoneRecord();

}  // namespace orb
