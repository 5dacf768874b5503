#include "TimeZoneCatalogue.h"

#include <QLocale>

#include <cstdlib>

namespace {

struct TZoneMapping {
    const char* WindowsId;
    const char* IanaId;
    const char* City;  // in Russian (UTF-8); empty when the names give none
};

constexpr TZoneMapping kWindowsZones[] = {
#include "WindowsZones.inc"
};

const QString kUtcName = QStringLiteral("Всемирное координированное время");

// "-12", "+05:45": an offset as the Windows ids of offset-only zones write it.
QString ShortOffsetText(int seconds) {
    const QString text = UtcOffsetText(seconds);
    return text.endsWith(QStringLiteral(":00")) ? text.left(3) : text;
}

// The zone's Russian name. Where the time-zone data has none, it gives only
// an offset ("GMT+03:00", for a zone of its own like Istanbul or Saratov,
// and for the offset-only zones "Etc/GMT-3"), and an offset is no name: the
// zone is named by its city, as the Windows list names such zones, and an
// offset-only zone by its offset from universal time.
QString ZoneName(const QTimeZone& zone, const TZoneMapping& mapping, int offsetSeconds) {
    const QString name = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName, QLocale(QLocale::Russian));
    if (!name.isEmpty() && !name.startsWith(QStringLiteral("GMT")) && !name.startsWith(QStringLiteral("UTC")))
        return name;
    if (offsetSeconds == 0 && QByteArray(mapping.IanaId).startsWith("Etc/"))
        return kUtcName;
    if (*mapping.City)
        return QString::fromUtf8(mapping.City);
    if (QByteArray(mapping.IanaId).startsWith("Etc/"))
        return QStringLiteral("Время UTC%1").arg(ShortOffsetText(offsetSeconds));
    // A zone the Russian names do not know: its own city, as the zone id spells it.
    return QString::fromLatin1(mapping.IanaId).section(u'/', -1).replace(u'_', u' ');
}

}  // namespace

QString UtcOffsetText(int seconds) {
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(QChar(seconds < 0 ? u'-' : u'+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::vector<TWindowsZone> WindowsTimeZones(int year) {
    std::vector<TWindowsZone> zones;
    for (const TZoneMapping& mapping : kWindowsZones) {
        const QTimeZone zone(mapping.IanaId);
        if (!zone.isValid())
            continue;
        TWindowsZone entry;
        entry.WindowsId = QString::fromLatin1(mapping.WindowsId);
        entry.IanaId = mapping.IanaId;
        entry.OffsetSeconds = StandardOffsetSeconds(zone, year);
        entry.Name = ZoneName(zone, mapping, entry.OffsetSeconds);
        const QString offset = entry.OffsetSeconds == 0
                                   ? QStringLiteral("(UTC)")
                                   : QStringLiteral("(UTC%1)").arg(UtcOffsetText(entry.OffsetSeconds));
        entry.DisplayText = offset + u' ' + entry.Name;
        zones.push_back(entry);
    }
    return zones;
}
