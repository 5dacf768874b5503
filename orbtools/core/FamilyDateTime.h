// Date-times as the family writes and reads them. One formatter serves the
// logger's time format and the fixed date texts: the family's date letters
// d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz in either case (an m
// right after an h is minutes) and text in single or double quotes; every
// other character is written as it stands. The fixed texts are
// "dd.mm.yyyy hh:nn:ss" and its parts, whatever the host's settings.
#pragma once

#include "core/CivilCalendar.h"

#include <optional>
#include <string>
#include <string_view>

namespace orb {

// The local wall clock now.
TDateTimeFields NowFields();

std::string FormatDateTime(std::string_view format, const TDateTimeFields& fields);

// "dd.mm.yyyy hh:nn:ss", the time left out at exactly midnight.
std::string DateTimeText(const TDateTimeFields& fields);
std::optional<std::string> DateTimeText(TDateTime value);
std::optional<std::string> DateText(TDateTime value);
std::optional<std::string> TimeText(TDateTime value);

// "d.m.yyyy" (a real calendar day of the years 1 to 9999); "h:n", "h:n:s"
// or "h:n:s.zzz"; a date, blanks and a time. Blanks around are allowed.
std::optional<TDateTime> ParseDate(std::string_view text);
std::optional<TDateTime> ParseTime(std::string_view text);
std::optional<TDateTime> ParseDateTime(std::string_view text);

}  // namespace orb
