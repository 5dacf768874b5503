#include "TimeZoneCatalogue.h"

#include <QDate>
#include <QLocale>

#include <cstdlib>

namespace {

struct TZoneMapping {
    const char* WindowsId;
    const char* IanaId;
};

constexpr TZoneMapping kWindowsZones[] = {
#include "WindowsZones.inc"
};

// The zones that are only an offset ("Etc/GMT-3") have no name but their
// offset, which the display text shows already: they are named as the
// Windows list names them, after universal time.
QString ZoneName(const QTimeZone& zone) {
    const QString name = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName, QLocale(QLocale::Russian));
    if (name.isEmpty() || name.startsWith(QStringLiteral("GMT")) || name.startsWith(QStringLiteral("UTC")))
        return QStringLiteral("Всемирное координированное время");
    return name;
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
        entry.Name = ZoneName(zone);
        const QString offset = entry.OffsetSeconds == 0
                                   ? QStringLiteral("(UTC)")
                                   : QStringLiteral("(UTC%1)").arg(UtcOffsetText(entry.OffsetSeconds));
        entry.DisplayText = offset + u' ' + entry.Name;
        zones.push_back(entry);
    }
    return zones;
}
