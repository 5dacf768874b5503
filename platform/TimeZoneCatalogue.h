// The time zones known by their Windows ids, in place of the Windows zone
// list: every id of CLDR's table with its default IANA zone, its standard
// offset from UTC and its Russian name, as the display text the zone
// dialog lists ("(UTC+03:00) name", "(UTC) name" at offset zero). A zone
// the time-zone data names only by its offset is named by its city from
// CLDR's Russian names ("Стамбул"), an offset-only zone by its offset
// ("Время UTC+12"), so no two offsets share a name.
#pragma once

#include "TimeZoneRecord.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <vector>

// "+05:45", "-12:00".
QString UtcOffsetText(int seconds);

struct TWindowsZone {
    QString WindowsId;
    QByteArray IanaId;
    int OffsetSeconds = 0;  // standard offset in the year asked for
    QString Name;           // the zone's Russian name
    QString DisplayText;    // "(UTC+hh:mm) " or "(UTC) " and the name
};

// Every Windows id whose zone the time-zone data knows, in table order.
std::vector<TWindowsZone> WindowsTimeZones(int year);
