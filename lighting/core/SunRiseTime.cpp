/*
 * Computes, for one date and place, the hours of sunrise and sunset and the length of twilight.
 * CalcSunTimes turns the date into days from J2000 and takes the Sun's right ascension and
 * declination at the local day's start and one day later. It then walks 24 hours with both values
 * interpolated linearly. For each hour, TestSunHour looks for a change of sign in altitude and
 * locates the crossing on a parabola through the hour's start, middle and end. Members carry state
 * across hours, with each hour's start taking the previous hour's end, and SetSunFlags reads the
 * flags and last altitude left after the loop.
 */
#include "SunRiseTime.h"

#include <cmath>

// The order of every operation below is part of the result: schedules are
// compared minute by minute with ones made before, so nothing here may be
// regrouped or fused (the target builds with -ffp-contract=off).

namespace {

constexpr double DegToRad = 0.017453292519943295;
constexpr double Pi = 3.141592653589793;
constexpr double TwoPi = 2 * Pi;
constexpr double SunriseZenithDegrees = 90.833;  // altitude -0.833 deg
constexpr double TwilightStartDegrees = -0.85;
constexpr double SiderealRatio = 1.0027379;
constexpr int FirstGregorianYear = 1583;
constexpr double EpochJ2000 = 2451545;

double Fraction(double x) { return x - std::trunc(x); }

int SunSign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

double SignedPi(double x) { return SunSign(x) * Pi; }

}  // namespace

// Fits a·x² + b·x + v0 through v0 at x = 0, v1 at x = 0.5 and v2 at x = 1. It returns the first
// root, or the second when the first lies outside 0..1; when there is no real root it returns
// nothing.
std::optional<double> HourEventFraction(double v0, double v1, double v2) {
    const double a = 2 * v2 - 4 * v1 + 2 * v0;
    const double b = 4 * v1 - 3 * v0 - v2;
    double disc = b * b - 4 * a * v0;
    if (disc < 0)
        return std::nullopt;
    disc = std::sqrt(disc);
    if (a == 0) {
        // A straight line through the three points: its one root, if any.
        if (b == 0)
            return std::nullopt;
        // Example: v0 = -1, v1 = 0, v2 = 1 gives a = 0, b = 2 and a root at 0.5.
        return -v0 / b;
    }
    double e = (-b + disc) / (2 * a);
    if (e > 1 || e < 0)
        e = (-b - disc) / (2 * a);
    return e;
}

double TSunRiseTime::CalendarToJulianDay(int year, int month, double day, double& dayFraction) {
    const int gregorian = year >= FirstGregorianYear ? 1 : 0;
    const int wholeDay = static_cast<int>(std::trunc(day));
    // The fraction is counted from noon: day 15.25 gives -0.25, which the step below turns into
    // 0.75 with j one less.
    dayFraction = day - wholeDay - 0.5;
    // Integer divisions here truncate toward zero.
    long long j = -(7 * ((month + 9) / 12 + year) / 4);
    long long centuryCorrection = 0;
    if (gregorian == 1) {
        const int s = SunSign(month - 9);
        const int a = std::abs(month - 9);
        const long long j3 = year + s * (a / 7);
        centuryCorrection = -((j3 / 100 + 1) * 3 / 4);
    }
    j = j + 275 * month / 9 + wholeDay + gregorian * centuryCorrection;
    j = j + 1721027 + 2 * gregorian + 367LL * year;
    if (dayFraction < 0) {
        dayFraction = dayFraction + 1;
        j = j - 1;
    }
    return static_cast<double>(j);
}

double TSunRiseTime::LocalSiderealAngle(double daysFromEpoch, double zoneDays, double longitudeTurns) {
    const double t0 = daysFromEpoch / 36525;
    double s = 24110.5 + 8640184.813 * t0 + 86636.6 * zoneDays + 86400 * longitudeTurns;
    // Seconds of the day become a fraction of a turn and then radians; Fraction keeps the sign, so
    // the angle can be negative.
    s = s / 86400;
    s = Fraction(s);
    return s * 360 * DegToRad;
}

TSunRiseTime::TSunPlace TSunRiseTime::SunPosition(double t, double tt) {
    const double l = Fraction(0.779072 + 0.00273790931 * t) * TwoPi;
    const double g = Fraction(0.993126 + 0.0027377785 * t) * TwoPi;
    const double v =
        0.39785 * std::sin(l) - 0.01000 * std::sin(l - g) + 0.00333 * std::sin(l + g) - 0.00021 * tt * std::sin(l);
    const double u = 1 - 0.03349 * std::cos(g) - 0.00014 * std::cos(2 * l) + 0.00008 * std::cos(l);
    const double w = -0.00010 - 0.04129 * std::sin(2 * l) + 0.03211 * std::sin(g) + 0.00104 * std::sin(2 * l - g) -
                     0.00035 * std::sin(2 * l + g) - 0.00008 * tt * std::sin(g);
    double s = w / std::sqrt(u - v * v);
    const double rightAscension = l + std::atan(s / std::sqrt(1 - s * s));
    s = v / std::sqrt(u);
    const double declination = std::atan(s / std::sqrt(1 - s * s));
    return {rightAscension, declination};
}

double TSunRiseTime::Altitude(double hourAngle, double declination) const {
    // Subtracting the cosine of the sunrise zenith makes the altitude zero at rise or set and
    // negative below that; the static is computed once.
    static const double horizon = std::cos(SunriseZenithDegrees * DegToRad);
    return sinLatitude_ * std::sin(declination) + cosLatitude_ * std::cos(declination) * std::cos(hourAngle) - horizon;
}

TSunTimes TSunRiseTime::CalcSunTimes(int latitude, int timeZone, int month, double longitude, double day, int year,
                                     int twilight) {
    // The time zone as a fraction of a day with its sign reversed: zone 3 gives -0.125.
    const double zoneDays = -timeZone / 24.0;
    const double longitudeTurns = longitude / 360;

    double dayFraction = 0;
    const double julianDay = CalendarToJulianDay(year, month, day, dayFraction);
    double t = (julianDay - EpochJ2000) + dayFraction;
    const double tt = t / 36525 + 1;
    siderealAngle_ = LocalSiderealAngle(t, zoneDays, longitudeTurns);

    t = t + zoneDays;
    const TSunPlace start = SunPosition(t, tt);
    t = t + 1;
    TSunPlace end = SunPosition(t, tt);
    // A right ascension that wraps past 2π within the day is unwrapped, so the hourly
    // interpolation moves forward.
    if (end.rightAscension < start.rightAscension)
        end.rightAscension = end.rightAscension + TwoPi;

    latitudeDegrees_ = latitude;
    sinLatitude_ = std::sin(latitude * DegToRad);
    cosLatitude_ = std::cos(latitude * DegToRad);
    foundRise_ = false;
    foundSet_ = false;

    const double ascensionChange = end.rightAscension - start.rightAscension;
    const double declinationChange = end.declination - start.declination;
    startAscension_ = start.rightAscension;
    startDeclination_ = start.declination;
    for (int hour = 0; hour < 24; ++hour) {
        // p is the share of the day at the end of this hour: hour 0 ends at 1/24.
        const double p = (hour + 1) / 24.0;
        endAscension_ = start.rightAscension + p * ascensionChange;
        endDeclination_ = start.declination + p * declinationChange;
        TestSunHour(hour, twilight);
        // This hour's end becomes the next hour's start, so each altitude is computed once, except
        // for the start of hour 0.
        startAscension_ = endAscension_;
        startDeclination_ = endDeclination_;
        startAltitude_ = endAltitude_;
    }

    TSunTimes times;
    SetSunFlags(times);
    times.Rise = rise_;
    times.Set = set_;
    times.TwilightHours = twilightHours_;
    return times;
}

void TSunRiseTime::TestSunHour(int hour, int twilight) {
    static const double hourlyStep = 15 * DegToRad * SiderealRatio;
    const double l0 = siderealAngle_ + hour * hourlyStep;
    const double l2 = l0 + hourlyStep;
    const double h0 = l0 - startAscension_;
    const double h2 = l2 - endAscension_;
    const double h1 = (h0 + h2) / 2;
    const double d1 = (startDeclination_ + endDeclination_) / 2;

    if (hour == 0)
        startAltitude_ = Altitude(h0, startDeclination_);
    endAltitude_ = Altitude(h2, endDeclination_);
    const double v0 = startAltitude_;
    const double v2 = endAltitude_;
    if (SunSign(v0) == SunSign(v2))
        return;

    const std::optional<double> e = HourEventFraction(v0, Altitude(h1, d1), v2);
    if (!e)
        return;

    // An end that lies exactly at zero sets neither flag and neither time.
    const bool rises = v0 < 0 && v2 > 0;
    const bool sets = v0 > 0 && v2 < 0;
    if (rises)
        foundRise_ = true;
    if (sets)
        foundSet_ = true;
    // Half a minute added, so that cutting to whole minutes gives the nearest.
    const double eventTime = hour + *e + 1.0 / 120;

    // Uses the declinations of the hour in which the event was found.
    twilightHours_ = TwilightDuration(twilight);
    if (rises)
        rise_ = eventTime;
    if (sets)
        set_ = eventTime;
}

double TSunRiseTime::TwilightDuration(int twilight) const {
    // White night: the Sun never sinks to the twilight depression.
    if (90 - latitudeDegrees_ - twilight < startDeclination_ / DegToRad)
        return 0;
    const double cosD = cosLatitude_ * std::cos(endDeclination_);
    const double sinD = sinLatitude_ * std::sin(endDeclination_);
    auto cosineOfHourAngle = [&](double altitude) { return (std::sin(altitude) - sinD) / cosD; };
    // A cosine outside -1..1 has no angle, so it is taken as π or -π by its sign.
    auto hourAngle = [&](double c) { return std::fabs(c) <= 1 ? std::acos(c) : SignedPi(c); };
    const double atDepression = cosineOfHourAngle(-twilight * DegToRad);
    // The test above uses the declination at the start of the hour and may
    // miss a white night by a hair; at the end of the hour the Sun then never
    // reaches the depression (no hour angle, cosine below -1). Taken as -pi
    // that would make a twilight of most of the day.
    if (atDepression < -1)
        return 0;
    // The difference in hour angle between the depression and -0.85 degrees, divided by 15 degrees
    // per hour, gives hours.
    return std::fabs(hourAngle(atDepression) - hourAngle(cosineOfHourAngle(TwilightStartDegrees * DegToRad))) /
           (15 * DegToRad);
}

void TSunRiseTime::SetSunFlags(TSunTimes& times) const {
    times.NoSunrise = times.NoSunset = times.UpAllDay = times.DownAllDay = false;
    if (!foundRise_ && !foundSet_) {
        // With no event found, the altitude at the end of the last hour decides up or down all
        // day; exactly zero sets neither flag.
        times.DownAllDay = endAltitude_ < 0;
        times.UpAllDay = endAltitude_ > 0;
    } else {
        // With one event found, the missing one is flagged and both all-day flags stay false.
        times.NoSunrise = !foundRise_;
        times.NoSunset = !foundSet_;
    }
}
