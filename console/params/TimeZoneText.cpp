/*
 * Turns Windows zone display texts into "(GMT±hh:mm) name" list items, reads the offset back from
 * fixed positions, and sorts and deduplicates the list. GmtOffsetOfZone and ZoneOffsetText rely on
 * the layout that NormaliseZoneText guarantees.
 */
#include "params/TimeZoneText.h"

#include "TimeZoneCatalogue.h"

#include <QRegularExpression>

#include <algorithm>

std::optional<QString> NormaliseZoneText(const QString& display) {
    QString text = display;
    if (!text.isEmpty() && !text.startsWith(u'('))
        text.prepend(u'(');
    // For example, "(UTC) name" becomes "(GMT) name" and then "(GMT+00:00) name".
    text.replace(QStringLiteral("(UTC"), QStringLiteral("(GMT"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("(GMT)"), QStringLiteral("(GMT+00:00)"), Qt::CaseInsensitive);
    static const QRegularExpression listed(QStringLiteral("^\\(GMT[+-]\\d{2}\\:\\d{2}\\)"));
    if (!listed.match(text).hasMatch())
        return std::nullopt;
    return text;
}

int64_t GmtOffsetOfZone(const QString& text) {
    // In "(GMT+03:30)" the sign is at 4, the hours at 5–6 and the minutes at 8–9, with ")" at 10.
    // "(GMT-03:30)" gives -(3*60+30)*60000 = -12600000.
    if (text.size() < 11 || text.indexOf(u')') != 10)
        return 0;
    bool hoursOk = false;
    bool minutesOk = false;
    const int64_t hours = text.mid(5, 2).toLongLong(&hoursOk);
    const int64_t minutes = text.mid(8, 2).toLongLong(&minutesOk);
    if (!hoursOk || !minutesOk)
        return 0;
    const int64_t offset = (hours * 60 + minutes) * 60000;
    return text.at(4) == u'-' ? -offset : offset;
}

QString ZoneOffsetText(const QString& text) { return text.mid(1, 9); }

void SortZones(QStringList& zones) {
    std::stable_sort(zones.begin(), zones.end(), [](const QString& a, const QString& b) {
        const int64_t offsetA = GmtOffsetOfZone(a);
        const int64_t offsetB = GmtOffsetOfZone(b);
        // Equal offsets fall back to text order, so identical texts end up next to each other.
        return offsetA != offsetB ? offsetA < offsetB : a < b;
    });
}

QStringList LoadTimeZones(int year) {
    QStringList zones;
    for (const TWindowsZone& zone : WindowsTimeZones(year))
        if (const auto text = NormaliseZoneText(zone.DisplayText))
            zones << *text;
    SortZones(zones);
    // Zones that share offset and name are one choice.
    zones.removeDuplicates();
    return zones;
}
