#include "DateTimeScale.h"

#include <algorithm>
#include <cmath>

TDateTime JavaTimeToDateTime(int64_t ms) { return static_cast<double>(ms) / kMsPerDay + kUnixEpochDay; }

bool IsCalendarDateTime(TDateTime value) { return value >= kFirstCalendarDay && value < kEndCalendarDay; }

int64_t DateTimeToJavaTime(TDateTime value) {
    const TDateTime held =
        std::isnan(value) ? kFirstCalendarDay : std::clamp(value, kFirstCalendarDay, kEndCalendarDay);
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    return static_cast<int64_t>(std::nearbyint((held - kUnixEpochDay) * kMsPerDay));
}

int64_t TimeToJavaTime(TDateTime value) {
    if (!std::isfinite(value))
        return 0;
    double wholeDays = 0;
    const double fraction = std::modf(value, &wholeDays);
    return static_cast<int64_t>(std::nearbyint(fraction * kMsPerDay));
}

namespace {

const QDateTime& DayZero() {
    static const QDateTime dayZero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return dayZero;
}

}  // namespace

QDateTime DateTimeToQDateTime(TDateTime value) {
    // A time from the wire may lie far beyond any calendar: it is held inside
    // the 64-bit millisecond range instead of overflowing the conversion.
    constexpr double kMsLimit = 9.0e18;
    const double ms = std::clamp(std::nearbyint(value * kMsPerDay), -kMsLimit, kMsLimit);
    return DayZero().addMSecs(static_cast<qint64>(ms));
}

TDateTime QDateTimeToDateTime(const QDateTime& value) {
    const QDateTime fields(value.date(), value.time(), Qt::UTC);
    return static_cast<double>(DayZero().msecsTo(fields)) / kMsPerDay;
}
