/*
 * Parses typed numbers and clock times into optional values, which are empty on any refusal, and
 * builds refusal texts that quote the input.
 */
#include "OperatorText.h"

#include <QRegularExpression>

#include <limits>

std::optional<int> WholeNumber(const QString& text) {
    bool ok = false;
    // Read through 64 bits so that a value such as 3000000000 is refused by the range check
    // instead of wrapping.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

QString NotWholeNumberText(const QString& text) { return QStringLiteral("«%1» не является целым числом.").arg(text); }

std::optional<TClockTime> ClockTime(const QString& text) {
    static const QRegularExpression format(QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
    const QRegularExpressionMatch match = format.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    // The pattern only bounds digit counts; this check rejects values such as 24:00 or 7:60.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return TClockTime{hour, minute};
}

QString NotClockTimeText(const QString& text) {
    return QStringLiteral("«%1» не является временем суток (чч:мм или чч:мм:сс).").arg(text);
}
