// Sunrise, sunset and twilight duration of one calendar day at one place, by
// the Sky & Telescope method: the Sun's position from the low-precision
// series of Van Flandern and Pulkkinen at both ends of the day, and an hourly
// search in which each hour's altitude curve is a quadratic through three
// points. Results are hours of the day in the zone UT + TimeZone.
//
// The object keeps its results between calls: a day without a sunrise leaves
// Rise as the last day that had one (likewise Set and TwilightHours); the
// four flags tell whether an output belongs to the day just computed.
#pragma once

#include <optional>

struct TSunTimes {
    double Rise = 0;           // hours
    double Set = 0;            // hours
    double TwilightHours = 0;  // from -0.85 deg down to the twilight depression
    bool NoSunrise = false;    // the Sun sets but does not rise
    bool NoSunset = false;     // the Sun rises but does not set
    bool UpAllDay = false;     // no event, above the horizon at the end of the day
    bool DownAllDay = false;   // no event, below the horizon at the end of the day
};

// Where within an hour the altitude crosses zero, from its values at the
// start, middle and end of the hour (0 = start, 1 = end): the root of the
// quadratic through the three points, or of the straight line when the three
// lie on one. Nothing when the curve does not reach zero.
std::optional<double> HourEventFraction(double start, double middle, double end);

class TSunRiseTime {
public:
    // latitude and longitude in degrees (north and east positive), month
    // 1..12, day of the month (a day past the month's end counts on into the
    // next month), year (before 1583 the Julian calendar), twilight as the
    // depression angle in degrees that ends the twilight.
    TSunTimes CalcSunTimes(int latitude, int timeZone, int month, double longitude, double day, int year, int twilight);

    // The Julian date of a calendar date (day with its fraction) as a whole
    // number returned and a fraction 0 <= dayFraction < 1: 2000-01-01 at 0 h
    // is 2451544 + 0.5. Kept apart so that the days from the epoch lose
    // nothing of the fraction.
    static double CalendarToJulianDay(int year, int month, double day, double& dayFraction);

private:
    struct TSunPlace {
        double rightAscension;
        double declination;
    };

    static double LocalSiderealAngle(double daysFromEpoch, double zoneDays, double longitudeTurns);
    static TSunPlace SunPosition(double daysFromEpoch, double centuriesFrom1900);
    double Altitude(double hourAngle, double declination) const;
    void TestSunHour(int hour, int twilight);
    double TwilightDuration(int twilight) const;
    void SetSunFlags(TSunTimes& times) const;

    // Kept between calls.
    double rise_ = 0;
    double set_ = 0;
    double twilightHours_ = 0;

    // Working values of the current call.
    double siderealAngle_ = 0;
    double latitudeDegrees_ = 0;
    double sinLatitude_ = 0;
    double cosLatitude_ = 0;
    double startAscension_ = 0, startDeclination_ = 0;  // A0, D0
    double endAscension_ = 0, endDeclination_ = 0;      // A2, D2
    double startAltitude_ = 0, endAltitude_ = 0;        // V0, V2
    bool foundRise_ = false;
    bool foundSet_ = false;
};
