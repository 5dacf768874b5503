/*
 * Loads the built-in place list once from a resource and turns a place text into latitude,
 * longitude and time zone. ChoosePlace splits the text at its first digit and parses whole
 * degrees. It takes the zone's standard offset for the given year, or a longitude estimate when
 * the zone is empty or unknown.
 */
#include "Places.h"

#include "OperatorText.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <algorithm>

namespace {

constexpr int kShortestPlaceText = 3;
constexpr int kDegreesPerZone = 15;
constexpr int kSecondsPerHour = 3600;

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

std::vector<TPlaceLine> LoadPlaceList() {
    std::vector<TPlaceLine> lines;
    QFile file(QStringLiteral(":/lighting/places.txt"));
    // A missing resource gives an empty list, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // One place a line, its zone after a tab; the file ends with a line end.
    QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    for (const QString& row : rows) {
        const qsizetype tab = row.indexOf(QLatin1Char('\t'));
        // A row without a tab keeps all of its text and has an empty zone.
        lines.push_back({tab < 0 ? row : row.left(tab), tab < 0 ? QString() : row.mid(tab + 1)});
    }
    return lines;
}

}  // namespace

const std::vector<TPlaceLine>& PlaceList() {
    // Built on the first call only; later calls return the same list.
    static const std::vector<TPlaceLine> list = LoadPlaceList();
    return list;
}

std::optional<int> StandardOffsetHours(const QString& zone, int year) {
    const QTimeZone timeZone(zone.toLatin1());
    if (zone.isEmpty() || !timeZone.isValid())
        return std::nullopt;
    const QTime noon(12, 0);
    const int january = timeZone.offsetFromUtc(QDateTime(QDate(year, 1, 1), noon, Qt::UTC));
    const int july = timeZone.offsetFromUtc(QDateTime(QDate(year, 7, 1), noon, Qt::UTC));
    // Summer time only raises the offset, so the smaller of the two offsets is the standard one in
    // either hemisphere. Seconds are cut to whole hours toward zero, so a 19800-second offset
    // gives 5.
    return std::min(january, july) / kSecondsPerHour;
}

TPlaceChoice ChoosePlace(const QString& text, const QString& zone, int year) {
    TPlaceChoice choice;
    if (text.size() < kShortestPlaceText)
        return choice;
    const auto digit = std::find_if(text.begin(), text.end(), IsDigit);
    if (digit == text.end())
        return choice;
    // The name runs up to the first digit, the latitude from there to the
    // next blank, the longitude from that blank to the next or the end.
    const qsizetype latitudeStart = digit - text.begin();
    const qsizetype blank = text.indexOf(QLatin1Char(' '), latitudeStart);
    const QString latitude = text.mid(latitudeStart, blank < 0 ? -1 : blank - latitudeStart);
    // Example: "Town 56 37 x" gives latitude "56" and longitude "37"; a text with no blank after
    // the latitude has no longitude.
    const QString longitude = blank < 0 ? QString() : text.mid(blank + 1).section(QLatin1Char(' '), 0, 0);

    const std::optional<int> latitudeValue = WholeNumber(latitude);
    if (!latitudeValue) {
        choice.Error = NotWholeNumberText(latitude);
        return choice;
    }
    // A longitude that does not start with a digit is ignored, and only the latitude is set.
    if (!longitude.isEmpty() && IsDigit(longitude.front())) {
        const std::optional<int> longitudeValue = WholeNumber(longitude);
        if (!longitudeValue) {
            choice.Error = NotWholeNumberText(longitude);
            return choice;
        }
        choice.Longitude = longitudeValue;
        // Example of the fallback: longitude 37 with no known zone gives 37 / 15 + 1 = 3.
        choice.TimeZone = StandardOffsetHours(zone, year).value_or(*longitudeValue / kDegreesPerZone + 1);
    }
    choice.Latitude = latitudeValue;
    return choice;
}
