/*
 * Formats TDateTimeFields through a letter-run formatter and parses the fixed date and time texts
 * back into TDateTime values. FormatDateTime walks the format and copies quoted and non-letter
 * text. It groups repeated letters with RunAt and lets AppendToken print as many of them as one
 * field takes. Parsing runs a TScanner over the text: ScanDate and ScanTime each consume their
 * part and check ranges, and ParseWhole allows blanks around them and rejects any leftover text.
 * Conversions from a TDateTime go through SplitDateTime and give nothing when it does.
 */
#include "core/FamilyDateTime.h"

#include <ctime>

namespace orb {

namespace {

// Only ASCII letters are upper-cased; the bytes of UTF-8 letters stay as they are and are never
// taken for date letters.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAsciiLetter(char c) { return UpperAscii(c) >= 'A' && UpperAscii(c) <= 'Z'; }

// Pads with zeros to at least digits but never cuts a longer number, so 7 with 2 gives "07" and
// 2024 with 2 gives "2024".
void AppendNumber(std::string& out, int value, int digits) {
    std::string number = std::to_string(value);
    if (number.size() < static_cast<size_t>(digits))
        out.append(static_cast<size_t>(digits) - number.size(), '0');
    out += number;
}

// A run of one letter, the letter upper-cased.
struct TLetterRun {
    char letter;
    size_t length;
};

// Letters in either case join the same run, so "yYyy" is one run of four.
TLetterRun RunAt(std::string_view format, size_t i) {
    const char letter = UpperAscii(format[i]);
    size_t length = 1;
    while (i + length < format.size() && UpperAscii(format[i + length]) == letter)
        ++length;
    return {letter, length};
}

// Writes one token of the run and returns how many letters it used: years
// and milliseconds take the whole run, the other fields one or two letters;
// 0 for a letter that is no date letter.
size_t AppendToken(std::string& out, TLetterRun run, const TDateTimeFields& f) {
    if (run.letter == 'Y') {
        // One or two y's print the year modulo 100 as two digits. Three or more print the full
        // year padded to four, so "yyy" also gives a four-digit year.
        AppendNumber(out, run.length <= 2 ? f.Year % 100 : f.Year, run.length <= 2 ? 2 : 4);
        return run.length;
    }
    if (run.letter == 'Z') {
        // Fewer than three z's print the milliseconds without padding, so 5 prints as "5".
        AppendNumber(out, f.Millisecond, run.length >= 3 ? 3 : 1);
        return run.length;
    }
    // Longer runs of the other letters are consumed two at a time: "ddddd" with day 7 prints "07",
    // then "07", then "7".
    const size_t used = run.length >= 2 ? 2 : 1;
    const int digits = static_cast<int>(used);
    switch (run.letter) {
    case 'D': AppendNumber(out, f.Day, digits); return used;
    case 'M': AppendNumber(out, f.Month, digits); return used;
    case 'H': AppendNumber(out, f.Hour, digits); return used;
    case 'N': AppendNumber(out, f.Minute, digits); return used;
    case 'S': AppendNumber(out, f.Second, digits); return used;
    default: return 0;
    }
}

// A scanner over a fixed-format text: numbers of limited digits and literal characters.
class TScanner {
public:
    // Reads forward only; each scan step moves pos_ past what it accepted.
    explicit TScanner(std::string_view text) : text_(text) {}

    // Reads up to maxDigits digits and fails with fewer than minDigits. No caller asks for more
    // than four digits, so value cannot overflow. Digits read before a failure stay consumed,
    // which is harmless because every caller then fails.
    std::optional<int> Number(size_t minDigits, size_t maxDigits) {
        size_t digits = 0;
        int value = 0;
        while (pos_ < text_.size() && digits < maxDigits && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_++] - '0');
            ++digits;
        }
        if (digits < minDigits)
            return std::nullopt;
        return value;
    }
    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Only spaces and tabs count as blanks; the returned count lets ParseDateTime insist on a
    // blank between the date and the time.
    size_t SkipBlanks() {
        const size_t start = pos_;
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
        return pos_ - start;
    }
    bool AtEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

std::optional<TDateTime> ScanDate(TScanner& in) {
    const auto day = in.Number(1, 2);
    if (!day || !in.Take('.'))
        return std::nullopt;
    const auto month = in.Number(1, 2);
    if (!month || !in.Take('.'))
        return std::nullopt;
    const auto year = in.Number(4, 4);
    // The month is checked before DaysInMonth is called, so that call only sees months 1..12; year
    // 0000 is rejected.
    if (!year || *year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month))
        return std::nullopt;
    return static_cast<double>(DayNumber(*year, *month, *day));
}

std::optional<TDateTime> ScanTime(TScanner& in) {
    const auto hour = in.Number(1, 2);
    if (!hour || !in.Take(':'))
        return std::nullopt;
    const auto minute = in.Number(1, 2);
    if (!minute)
        return std::nullopt;
    std::optional<int> second = 0;
    std::optional<int> millisecond = 0;
    // Seconds are optional, and milliseconds may follow only seconds and need exactly three
    // digits. "12:30", "12:30:15" and "12:30:15.250" parse; "12:30:" and "12:30:15.25" do not.
    if (in.Take(':')) {
        second = in.Number(1, 2);
        if (second && in.Take('.'))
            millisecond = in.Number(3, 3);
    }
    if (!second || !millisecond || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    // The time becomes a fraction of a day; for example, 06:00 is 21600000 ms divided by
    // kMsPerDay.
    const int64_t ms = ((int64_t(*hour) * 60 + *minute) * 60 + *second) * 1000 + *millisecond;
    return static_cast<double>(ms) / kMsPerDay;
}

template <typename Scan>
std::optional<TDateTime> ParseWhole(std::string_view text, Scan scan) {
    TScanner in(text);
    in.SkipBlanks();
    const std::optional<TDateTime> value = scan(in);
    in.SkipBlanks();
    // Any text left after the trailing blanks, such as in "01.02.2020x", turns a scanned value
    // into nothing.
    return value && in.AtEnd() ? value : std::nullopt;
}

std::optional<std::string> FormatValue(TDateTime value, std::string_view format) {
    const std::optional<TDateTimeFields> fields = SplitDateTime(value);
    return fields ? std::optional<std::string>(FormatDateTime(format, *fields)) : std::nullopt;
}

}  // namespace

TDateTimeFields NowFields() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // struct tm counts years from 1900 and months from 0. The milliseconds come from the same
    // clock reading as the seconds, so the two agree.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(now.tv_nsec / 1000000)};
}

std::string FormatDateTime(std::string_view format, const TDateTimeFields& fields) {
    std::string out;
    char lastLetter = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Text between matching quotes is copied without the quotes. An unclosed quote copies the
        // rest of the format, and an empty pair adds nothing.
        if (c == '\'' || c == '"') {
            const size_t close = format.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? format.size() : close;
            out.append(format.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? end : close + 1;
            continue;
        }
        if (!IsAsciiLetter(c)) {
            out.push_back(c);
            ++i;
            continue;
        }
        TLetterRun run = RunAt(format, i);
        // Non-letters do not reset lastLetter, so in "hh:mm" the colon leaves H in place and mm
        // prints minutes. In "hh dd mm" the D in between makes mm a month.
        if (run.letter == 'M' && lastLetter == 'H')
            run.letter = 'N';
        lastLetter = run.letter;
        const size_t used = AppendToken(out, run, fields);
        if (used == 0)
            out.push_back(c);  // not a date letter: written as it stands
        // An unknown letter advances only one character, so the rest of its run is examined again
        // and copied letter by letter.
        i += used == 0 ? 1 : used;
    }
    return out;
}

std::string DateTimeText(const TDateTimeFields& fields) {
    // Milliseconds count too, so 00:00:00.001 still prints the time.
    const bool midnight = fields.Hour == 0 && fields.Minute == 0 && fields.Second == 0 && fields.Millisecond == 0;
    return FormatDateTime(midnight ? "dd.mm.yyyy" : "dd.mm.yyyy hh:nn:ss", fields);
}

std::optional<std::string> DateTimeText(TDateTime value) {
    const std::optional<TDateTimeFields> fields = SplitDateTime(value);
    return fields ? std::optional<std::string>(DateTimeText(*fields)) : std::nullopt;
}

std::optional<std::string> DateText(TDateTime value) { return FormatValue(value, "dd.mm.yyyy"); }

std::optional<std::string> TimeText(TDateTime value) { return FormatValue(value, "hh:nn:ss"); }

std::optional<TDateTime> ParseDate(std::string_view text) { return ParseWhole(text, ScanDate); }

std::optional<TDateTime> ParseTime(std::string_view text) { return ParseWhole(text, ScanTime); }

std::optional<TDateTime> ParseDateTime(std::string_view text) {
    return ParseWhole(text, [](TScanner& in) -> std::optional<TDateTime> {
        const std::optional<TDateTime> date = ScanDate(in);
        if (!date)
            return std::nullopt;
        // With no blank after the date, the date is returned and ParseWhole rejects any trailing
        // text. A date followed only by blanks gives just the date.
        if (in.SkipBlanks() == 0 || in.AtEnd())
            return date;
        const std::optional<TDateTime> time = ScanTime(in);
        // The time fraction is added to the day number; a blank followed by a bad time fails the
        // whole text.
        return time ? std::optional<TDateTime>(*date + *time) : std::nullopt;
    });
}

}  // namespace orb
