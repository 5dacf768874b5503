// Durations in milliseconds as the operator reads and types them: number and
// unit pairs «1 сут 2 ч 30 мин 5 с 10 мс», or a plain count of milliseconds.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct TDurationParts {
    int64_t Days = 0;
    int64_t Hours = 0;
    int64_t Minutes = 0;
    int64_t Seconds = 0;
    int64_t Milliseconds = 0;

    // Nothing when the sum does not fit in 64 bits.
    std::optional<int64_t> Total() const;
};

// The pairs of a unit text. Any malformed text (a fragment that is not a number
// where a number belongs, an unknown unit, two blanks in a row) counts as
// zero; the case of the units does not matter.
TDurationParts ParseDuration(const QString& text);

// Plain digits are the count itself; anything else is read as a unit text.
// Nothing when the count does not fit in 64 bits.
std::optional<int64_t> StrToDuration(const QString& text);

// The parts of the absolute value.
TDurationParts DecodeDuration(int64_t value);

// The unit text of the absolute value: «1 ч 30 мин», «0 мс».
QString DurationToStr(int64_t value);
// As DurationToStr, with "-" in front of a negative value.
QString SignedDurationToStr(int64_t value);
