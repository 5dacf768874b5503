// What the operator types into the lighting windows, read the same way
// everywhere: whole numbers and times of day in one fixed format whatever the
// system's locale, and the texts that refuse what is not one.
#pragma once

#include <QString>

#include <optional>

// A decimal whole number that fits a signed 32-bit value; blanks around it
// are allowed.
std::optional<int> WholeNumber(const QString& text);
QString NotWholeNumberText(const QString& text);

struct TClockTime {
    int Hour = 0;
    int Minute = 0;
};
// "h:mm", "hh:mm" or "hh:mm:ss" (seconds dropped); blanks around allowed.
std::optional<TClockTime> ClockTime(const QString& text);
QString NotClockTimeText(const QString& text);

// What an operation has to tell the operator, if anything.
struct TNotice {
    enum class TKind { Information, Error };
    TKind Kind = TKind::Error;
    QString Text;

    bool operator==(const TNotice&) const = default;
};
using TNoticeResult = std::optional<TNotice>;

inline TNotice ErrorNotice(const QString& text) { return {TNotice::TKind::Error, text}; }
inline TNotice InformationNotice(const QString& text) { return {TNotice::TKind::Information, text}; }
