// The date-time scale: day counts against milliseconds since 1970 and the
// time of day, rounded to the millisecond.
#include "DateTimeScale.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <string>

namespace {

TDateTime At(const char* isoText) {
    return QDateTimeToDateTime(QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs));
}

TEST(DateTimeScale, TimeConversions) {
    struct Case {
        const char* what;
        TDateTime dateTime;
        int64_t javaTime;
    };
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
    EXPECT_EQ(DateTimeToJavaTime(25569.0 - 0.6 / kMsPerDay), -1);
}

TEST(DateTimeScale, TimeOfDayIgnoresTheDate) {
    for (const char* day : {"1970-01-01", "2026-12-17", "1999-02-28"})
        EXPECT_EQ(TimeToJavaTime(At((std::string(day) + "T00:00:01").c_str())), 1000) << day;
    EXPECT_EQ(TimeToJavaTime(At("2026-12-17T23:59:59.999")), 86399999);
}

}  // namespace
