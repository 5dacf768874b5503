// The date-time scale: day counts against milliseconds since 1970 and the
// time of day, rounded to the millisecond.
#include "DateTimeScale.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>
#include <string>

namespace {

// Parses an ISO text with milliseconds and passes the QDateTime through QDateTimeToDateTime, so
// the cases built with it also test that conversion.
TDateTime At(const char* isoText) {
    return QDateTimeToDateTime(QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs));
}

TEST(DateTimeScale, TimeConversions) {
    struct Case {
        const char* what;
        TDateTime dateTime;
        int64_t javaTime;
    };
    // Day count 25569 is the epoch, so each whole day is 86400000 ms and half a day is 43200000
    // ms. Every case is checked in both directions.
    const Case cases[] = {
        {"epoch", 25569.0, 0},
        {"next day", 25570.0, 86400000},
        {"noon of the epoch", 25569.5, 43200000},
        {"day before the epoch", 25568.0, -86400000},
        {"a date with milliseconds", At("2026-12-17T10:30:15.250"), 1797503415250},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeToJavaTime(c.dateTime), c.javaTime) << c.what;
        EXPECT_DOUBLE_EQ(JavaTimeToDateTime(c.javaTime), c.dateTime) << c.what;
    }
    // To the nearest millisecond, not truncated.
    EXPECT_EQ(DateTimeToJavaTime(25569.0 + 0.4 / kMsPerDay), 0);
    EXPECT_EQ(DateTimeToJavaTime(25569.0 + 0.6 / kMsPerDay), 1);
    // Minus 0.6 ms gives -1 and not 0, so negative values also round to the nearest millisecond
    // instead of toward zero.
    EXPECT_EQ(DateTimeToJavaTime(25569.0 - 0.6 / kMsPerDay), -1);
}

TEST(DateTimeScale, DatesOutsideTheCalendarAreRefusedAndHeldAtItsEnds) {
    // Milliseconds of 0001-01-01 and 10000-01-01 since 1970-01-01.
    constexpr int64_t kFirstMs = -62135596800000;
    // The end is exclusive: kEndMs is 10000-01-01 itself, so the last millisecond on the calendar
    // is kEndMs - 1.
    constexpr int64_t kEndMs = 253402300800000;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        TDateTime value;
        bool onTheCalendar;
        int64_t javaTime;
    };
    // Every value off the calendar is reported as such and clamped. Values below the first day,
    // minus infinity and NaN go to kFirstMs; values past the end and infinity go to kEndMs. The
    // 64-bit extremes fall off the calendar once turned into a day count and map back to those
    // ends.
    const Case cases[] = {
        {"0001-01-01", At("0001-01-01T00:00:00"), true, kFirstMs},
        {"the last millisecond of 9999", At("9999-12-31T23:59:59.999"), true, kEndMs - 1},
        {"a day before the year 1", kFirstCalendarDay - 1, false, kFirstMs},
        {"10000-01-01", kEndCalendarDay, false, kEndMs},
        {"the wire's earliest time", JavaTimeToDateTime(std::numeric_limits<int64_t>::min()), false, kFirstMs},
        {"the wire's latest time", JavaTimeToDateTime(std::numeric_limits<int64_t>::max()), false, kEndMs},
        {"far beyond any 64-bit count", 1e300, false, kEndMs},
        {"minus infinity", -kInfinity, false, kFirstMs},
        {"infinity", kInfinity, false, kEndMs},
        {"not a number", kNaN, false, kFirstMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsCalendarDateTime(c.value), c.onTheCalendar);
        EXPECT_EQ(DateTimeToJavaTime(c.value), c.javaTime);
    }
    // No date-time gives a time of day beyond a day.
    for (const double value : {kNaN, kInfinity, -kInfinity, 1e300})
        EXPECT_EQ(TimeToJavaTime(value), 0) << value;
}

// One second past midnight gives 1000 ms on every date tried, whatever the whole-day part of the
// value is.
TEST(DateTimeScale, TimeOfDayIgnoresTheDate) {
    for (const char* day : {"1970-01-01", "2026-12-17", "1999-02-28"})
        EXPECT_EQ(TimeToJavaTime(At((std::string(day) + "T00:00:01").c_str())), 1000) << day;
    // This is one millisecond short of a full day, the largest time of day there is.
    EXPECT_EQ(TimeToJavaTime(At("2026-12-17T23:59:59.999")), 86399999);
}

}  // namespace
