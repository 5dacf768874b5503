/*
 * Converts millisecond counts to and from the operator's unit text. Reading splits the lower-cased
 * text at single blanks into alternating number and unit fragments, fills a TDurationParts and
 * sums it with overflow checks. Writing divides the magnitude into days down to milliseconds and
 * prints only the non-zero units.
 */
#include "text/DurationText.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kMsPerHour = 3600000;
constexpr int64_t kMsPerMinute = 60000;
constexpr int64_t kMsPerSecond = 1000;

// A product that overflows stops the check before the sum is touched, and any failure makes Total
// give nothing.
bool AddProduct(int64_t& sum, int64_t count, int64_t factor) {
    int64_t product = 0;
    return !__builtin_mul_overflow(count, factor, &product) && !__builtin_add_overflow(sum, product, &sum);
}

// The caller lowers the text first, so "Ч" and "ч" both name hours.
int64_t* PartOfUnit(TDurationParts& parts, const QString& unit) {
    if (unit == QStringLiteral("сут"))
        return &parts.Days;
    if (unit == QStringLiteral("ч"))
        return &parts.Hours;
    if (unit == QStringLiteral("мин"))
        return &parts.Minutes;
    if (unit == QStringLiteral("с"))
        return &parts.Seconds;
    if (unit == QStringLiteral("мс"))
        return &parts.Milliseconds;
    return nullptr;
}

bool IsDigits(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(text).hasMatch();
}

}  // namespace

std::optional<int64_t> TDurationParts::Total() const {
    int64_t sum = 0;
    if (AddProduct(sum, Days, kMsPerDay) && AddProduct(sum, Hours, kMsPerHour) &&
        AddProduct(sum, Minutes, kMsPerMinute) && AddProduct(sum, Seconds, kMsPerSecond) &&
        AddProduct(sum, Milliseconds, 1))
        return sum;
    return std::nullopt;
}

TDurationParts ParseDuration(const QString& text) {
    TDurationParts parts;
    if (text.isEmpty())
        return parts;
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QStringList fragments = text.toLower().split(blank);
    int64_t pending = 0;
    // Even fragments must be numbers and odd ones units. A repeated unit overwrites the earlier
    // count ("1 ч 2 ч" gives 2 hours), and a last number without a unit is not stored.
    for (qsizetype i = 0; i < fragments.size(); ++i) {
        const QString& fragment = fragments[i];
        if (i % 2 == 0) {
            bool ok = false;
            pending = fragment.toLongLong(&ok);
            // toLongLong would also take a sign or a blank-free "+5"
            if (!ok || !IsDigits(fragment))
                return {};
            continue;
        }
        int64_t* part = PartOfUnit(parts, fragment);
        if (!part)
            return {};
        *part = pending;
    }
    return parts;
}

std::optional<int64_t> StrToDuration(const QString& text) {
    // Digits too long for a 64-bit count fail toLongLong and give nothing. Example: "1 ч 30 мин"
    // is not plain digits, so it gives 3600000 + 1800000 = 5400000.
    if (IsDigits(text)) {
        bool ok = false;
        const qlonglong count = text.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return count;
    }
    return ParseDuration(text).Total();
}

// Example: -90061001 gives 1 day, 1 hour, 1 minute, 1 second and 1 millisecond; the sign is
// dropped.
TDurationParts DecodeDuration(int64_t value) {
    // The magnitude of the smallest value does not fit in int64_t.
    uint64_t rest = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    TDurationParts parts;
    parts.Days = static_cast<int64_t>(rest / kMsPerDay);
    rest %= kMsPerDay;
    parts.Hours = static_cast<int64_t>(rest / kMsPerHour);
    rest %= kMsPerHour;
    parts.Minutes = static_cast<int64_t>(rest / kMsPerMinute);
    rest %= kMsPerMinute;
    parts.Seconds = static_cast<int64_t>(rest / kMsPerSecond);
    parts.Milliseconds = static_cast<int64_t>(rest % kMsPerSecond);
    return parts;
}

QString DurationToStr(int64_t value) {
    const TDurationParts parts = DecodeDuration(value);
    const std::array<std::pair<int64_t, const char16_t*>, 4> larger = {
        {{parts.Days, u"сут"}, {parts.Hours, u"ч"}, {parts.Minutes, u"мин"}, {parts.Seconds, u"с"}}};
    QStringList pairs;
    for (const auto& [count, unit] : larger)
        if (count > 0)
            pairs << QString::number(count) + u' ' + QString::fromUtf16(unit);
    // Milliseconds are also written when no larger unit was, so 0 gives "0 мс", while 5400000
    // gives "1 ч 30 мин".
    if (parts.Milliseconds > 0 || pairs.isEmpty())
        pairs << QString::number(parts.Milliseconds) + QStringLiteral(" мс");
    return pairs.join(u' ');
}

QString SignedDurationToStr(int64_t value) { return value < 0 ? u'-' + DurationToStr(value) : DurationToStr(value); }
