// The list of places that fills the generator's latitude, longitude and time
// zone: lines of a place name and its northern latitude and eastern
// longitude in whole degrees, grouped by region under their regional centre.
// Each place carries its time zone, so that choosing it from the list sets
// the zone in force there; a line typed by the operator has no zone and
// takes one hour for every 15 degrees of longitude, plus one.
#pragma once

#include <QString>

#include <optional>
#include <vector>

struct TPlaceLine {
    QString Text;  // as the list shows it; empty or one blank between groups
    QString Zone;  // IANA time zone, empty on the lines between groups
};

// The list built into the program.
const std::vector<TPlaceLine>& PlaceList();

// What a place text sets: the latitude, and with a longitude also the
// longitude and the time zone. Nothing is set for a text shorter than three
// characters or without a digit; a field that starts with a digit but is not
// a whole number gives Error and nothing is set.
struct TPlaceChoice {
    std::optional<int> Latitude;
    std::optional<int> Longitude;
    std::optional<int> TimeZone;
    QString Error;
};
TPlaceChoice ChoosePlace(const QString& text, const QString& zone, int year);

// The standard offset of a zone in whole hours east of Greenwich: the
// smaller of its offsets in January and in July of the year. Nothing for a
// zone the system does not know.
std::optional<int> StandardOffsetHours(const QString& zone, int year);
