// make-places: writes the place list of the lighting schedule window from
// the GeoNames places of Debian's libgeonames (places of 15 000 people or
// more; data CC BY 4.0, see ATTRIBUTION). Only the build runs it: the
// library is GPL-3, and the program takes the list it writes as data.
//
//   make-places <centres.tsv> <output>
//
// The output has one line a place, "<name> <latitude> <longitude>" in whole
// degrees north and east, a tab and its IANA time zone. Each regional centre
// of the table opens its group with its line exactly as the table gives it,
// followed by the other places of its regions in alphabetical order; an
// empty line separates the groups (the last separator is a single blank).
// Places outside 0..90 N and 0..180 E and
// places the data still names in Latin letters are left out.
//
// Run it with LANGUAGE=ru and a UTF-8 locale, so that the names are Russian.
#include <geonames.h>

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

struct TPlace {
    QString Name;
    QString Region;
    QString Zone;
    double Latitude = 0;
    double Longitude = 0;
};

struct TCentre {
    QString Line;  // as the list shows it
    QString OwnName;
    QStringList Regions;
};

std::vector<TPlace> RussianPlaces() {
    std::vector<TPlace> places;
    const int count = geonames_get_n_cities();
    for (int i = 0; i < count; ++i) {
        GeonamesCity* city = geonames_get_city(i);
        if (!city)
            continue;
        if (QString::fromUtf8(geonames_city_get_country_code(city)) == QLatin1String("RU")) {
            places.push_back({QString::fromUtf8(geonames_city_get_name(city)),
                              QString::fromUtf8(geonames_city_get_state(city)),
                              QString::fromUtf8(geonames_city_get_timezone(city)), geonames_city_get_latitude(city),
                              geonames_city_get_longitude(city)});
        }
        geonames_city_free(city);
    }
    return places;
}

bool Listed(const TPlace& place) {
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return place.Latitude >= 0 && place.Latitude <= 90 && place.Longitude >= 0 && place.Longitude <= 180 &&
           !place.Name.contains(latin);
}

std::vector<TCentre> ReadCentres(const QString& path, QString& error) {
    std::vector<TCentre> centres;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read ") + path;
        return {};
    }
    for (const QString& row : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (row.isEmpty() || row.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = row.split(QLatin1Char('\t'));
        if (fields.size() != 3) {
            error = QStringLiteral("not three fields: ") + row;
            return {};
        }
        centres.push_back({fields[0], fields[1], fields[2].split(QLatin1Char(';'))});
    }
    return centres;
}

QString PlaceLine(const TPlace& place) {
    return QStringLiteral("%1 %2 %3")
        .arg(place.Name)
        .arg(std::lround(place.Latitude))
        .arg(std::lround(place.Longitude));
}

int Fail(const QString& message) {
    std::fprintf(stderr, "make-places: %s\n", message.toUtf8().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (argc != 3)
        return Fail(QStringLiteral("usage: make-places <centres.tsv> <output>"));
    QString error;
    const std::vector<TCentre> centres = ReadCentres(QString::fromLocal8Bit(argv[1]), error);
    if (centres.empty())
        return Fail(error.isEmpty() ? QStringLiteral("no centres") : error);

    // Every listed place goes to the centre of its region.
    std::map<QString, size_t> centreOfRegion;
    for (size_t i = 0; i < centres.size(); ++i) {
        for (const QString& region : centres[i].Regions)
            centreOfRegion[region] = i;
    }
    std::vector<std::vector<TPlace>> groups(centres.size());
    std::vector<const TPlace*> own(centres.size(), nullptr);
    const std::vector<TPlace> places = RussianPlaces();
    for (const TPlace& place : places) {
        if (!Listed(place))
            continue;
        const auto centre = centreOfRegion.find(place.Region);
        if (centre == centreOfRegion.end())
            return Fail(QStringLiteral("no centre for the region ") + place.Region + QStringLiteral(" of ") +
                        place.Name);
        const size_t i = centre->second;
        if (place.Name == centres[i].OwnName && place.Region == centres[i].Regions.front())
            own[i] = &place;
        else
            groups[i].push_back(place);
    }

    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(QStringLiteral("cannot write ") + out.fileName());
    QTextStream stream(&out);
    stream.setEncoding(QStringConverter::Utf8);
    for (size_t i = 0; i < centres.size(); ++i) {
        if (!own[i])
            return Fail(QStringLiteral("the data has no place ") + centres[i].OwnName);
        if (i > 0)
            stream << (i + 1 == centres.size() ? " \n" : "\n");
        stream << centres[i].Line << '\t' << own[i]->Zone << '\n';
        std::sort(groups[i].begin(), groups[i].end(),
                  [&collator](const TPlace& a, const TPlace& b) { return collator.compare(a.Name, b.Name) < 0; });
        for (const TPlace& place : groups[i])
            stream << PlaceLine(place) << '\t' << place.Zone << '\n';
    }
    stream.flush();
    if (stream.status() != QTextStream::Ok || !out.flush())
        return Fail(QStringLiteral("cannot write ") + out.fileName());
    return 0;
}
