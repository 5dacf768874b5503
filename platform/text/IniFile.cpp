/*
 * Implements TIniFile over a vector of raw UTF-8 lines, together with the two value parsers its
 * reads use. Parse splits the bytes into lines and records the byte order mark and whether the
 * last line was terminated; ToBytes joins them back. Reads find the first matching header, then
 * the first matching key line inside that section. Writes edit one line in place, insert a line,
 * or append a section. Lines that are never written stay byte for byte as they were, so Parse must
 * come before any read or write.
 */
#include "IniFile.h"

#include "WholeFile.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// The UTF-8 byte order mark: Parse strips it when present and ToBytes writes it back, so the file
// keeps or lacks it as before.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Takes spaces, tabs, CR, FF and VT off both ends. "\n" never occurs inside a stored line. A blank
// text gives an empty view, and "  a=1\r" gives "a=1".
std::string_view Trimmed(std::string_view text) {
    const char* blanks = " \t\r\f\v";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Only called once both names are known to be ASCII, so narrowing to char loses nothing.
char AsciiLower(char16_t c) { return static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c); }

// Names compare without regard to case. A lookup walks every key of a
// section, so two ASCII names (nearly all) compare without converting the
// written one; any other pair as Qt folds case (a non-ASCII letter can fold
// to an ASCII one).
bool SameName(std::string_view written, QStringView wanted) {
    // The fast path applies only when every code unit on both sides is below 0x80.
    if (std::all_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
        std::all_of(wanted.begin(), wanted.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return written.size() == static_cast<size_t>(wanted.size()) &&
               std::equal(written.begin(), written.end(), wanted.begin(), [](char a, QChar b) {
                   return AsciiLower(static_cast<unsigned char>(a)) == AsciiLower(b.unicode());
               });
    // A mixed or non-ASCII pair: the written name is converted from UTF-8 and compared the way Qt
    // folds case.
    return FromUtf8(written).compare(wanted, Qt::CaseInsensitive) == 0;
}

// Adds the name to the names seen (without regard to case); false when it
// was there already.
bool AddedAnew(QSet<QString>& seen, const QString& name) {
    // The set grows only when the case-folded name was new, so comparing sizes shows whether
    // insert added it.
    const qsizetype before = seen.size();
    seen.insert(name.toCaseFolded());
    return seen.size() > before;
}

bool IsComment(std::string_view trimmed) {
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The section name of a header line "[name]", or nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
    std::string_view text = Trimmed(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    // A header missing its "]" takes the rest of the line as its name: "[abc" gives "abc", and "[
    // a ] x" gives "a".
    size_t close = text.find(']');
    return Trimmed(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

bool HasLineBreak(QStringView text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

// A "]" would close the header early and a line break would split it, so either would make the
// name read back differently.
bool IsHeaderName(QStringView section) { return !section.contains(u']') && !HasLineBreak(section); }

// The carriage return is "\r" for CR LF files and empty otherwise, so added lines match the file's
// line ends.
std::string KeyLine(QStringView key, const QString& value, const std::string& carriageReturn) {
    return (key.toString() + QLatin1Char('=') + value).toStdString() + carriageReturn;
}

}  // namespace

// Blanks around the text are trimmed first; the hex prefix is compared without regard to case.
std::optional<int32_t> ParseIntegerText(QStringView text, QStringView hexPrefix) {
    QStringView digits = text.trimmed();
    if (!hexPrefix.isEmpty() && digits.startsWith(hexPrefix, Qt::CaseInsensitive)) {
        digits = digits.mid(hexPrefix.size());
        // At most eight hex digits always fit toUInt, and the cast keeps the bit pattern, so
        // "0x80000000" gives INT32_MIN.
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
        if (!hex.match(digits).hasMatch())
            return std::nullopt;
        return static_cast<int32_t>(digits.toUInt(nullptr, 16));
    }
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern allows only a sign and digits, and toInt's ok flag then catches overflow:
    // "2147483648" gives nothing.
    if (!decimal.match(digits).hasMatch())
        return std::nullopt;
    bool ok = false;
    int32_t value = digits.toInt(&ok, 10);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

std::optional<double> ParseCommaFloat(QStringView text) {
    // Digits with an optional comma, or a leading comma as in ",5", then an optional exponent.
    // "1.5" fails the pattern; "1,5" becomes "1.5" and is read in the C locale.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+,?[0-9]*|,[0-9]+)([eE][+-]?[0-9]+)?$"));
    QString trimmed = text.trimmed().toString();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool TIniFile::Load(const QString& path, QString* problem) {
    // Clearing first means a refused file leaves an empty content, not the previous one.
    Parse({});
    const TFileRead read = ReadWholeFile(path, kMaxFileBytes);
    if (read.Outcome == TFileRead::TOutcome::Refused) {
        if (problem)
            *problem = read.Problem;
        return false;
    }
    Parse(read.Bytes);
    return true;
}

void TIniFile::Parse(const QByteArray& bytes) {
    lines_.clear();
    carriageReturn_.clear();
    endsWithLineEnd_ = true;
    std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
    // The mark is recorded and then left out of the lines.
    byteOrderMark_ = text.substr(0, 3) == kByteOrderMark;
    if (byteOrderMark_)
        text.remove_prefix(3);
    if (text.empty())
        return;
    // The carriage return for added lines is decided from the first line end only.
    size_t firstBreak = text.find('\n');
    if (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r')
        carriageReturn_ = "\r";
    endsWithLineEnd_ = text.back() == '\n';
    // Each line keeps a carriage return of its own, so any mix of line
    // ends comes back as it was.
    while (!text.empty()) {
        // The last piece has no "\n", so end is npos; substr then takes the rest and the loop
        // stops. "a\r\nb" gives "a\r" and "b", with endsWithLineEnd_ false.
        size_t end = text.find('\n');
        lines_.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

QByteArray TIniFile::ToBytes() const {
    QByteArray bytes;
    if (byteOrderMark_)
        bytes.append(kByteOrderMark);
    for (size_t i = 0; i < lines_.size(); ++i) {
        bytes.append(lines_[i].data(), static_cast<qsizetype>(lines_[i].size()));
        // "\n" goes between lines and after the last one only when the parsed text ended with one.
        // Any "\r" is already inside the line.
        if (i + 1 < lines_.size() || endsWithLineEnd_)
            bytes.append('\n');
    }
    return bytes;
}

bool TIniFile::Save(const QString& path, QString* error) const {
    QString problem;
    const bool saved = SaveWholeFile(path, ToBytes(), problem);
    if (!saved && error)
        *error = problem;
    return saved;
}

// Only the first header whose name matches counts. Its range runs up to the next header of any
// name, or to the file end. Lines before the first header belong to no section.
std::optional<TIniFile::TSectionRange> TIniFile::FindSection(QStringView section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = SectionName(lines_[i]);
        if (!name || !SameName(*name, section))
            continue;
        size_t end = i + 1;
        while (end < lines_.size() && !SectionName(lines_[end]))
            ++end;
        return TSectionRange{i, end};
    }
    return std::nullopt;
}

// Comment lines and lines with no "=" are skipped. The key is the trimmed text before the first
// "=", and keyEnd is the position of that "=".
std::optional<TIniFile::TKeyPlace> TIniFile::FindKey(QStringView section, QStringView key) const {
    auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        const std::string& line = lines_[i];
        if (IsComment(Trimmed(line)))
            continue;
        size_t equals = line.find('=');
        if (equals != std::string::npos && SameName(Trimmed(std::string_view(line).substr(0, equals)), key))
            return TKeyPlace{i, equals};
    }
    return std::nullopt;
}

bool TIniFile::SectionExists(QStringView section) const { return FindSection(section).has_value(); }

bool TIniFile::ValueExists(QStringView section, QStringView key) const { return FindKey(section, key).has_value(); }

std::optional<QString> TIniFile::ReadValue(QStringView section, QStringView key) const {
    auto place = FindKey(section, key);
    if (!place)
        return std::nullopt;
    // The value is everything after the first "=", trimmed, so "k = a=b " reads as "a=b".
    return FromUtf8(Trimmed(std::string_view(lines_[place->line]).substr(place->keyEnd + 1)));
}

QString TIniFile::ReadString(QStringView section, QStringView key, const QString& fallback) const {
    return ReadValue(section, key).value_or(fallback);
}

int32_t TIniFile::ReadInteger(QStringView section, QStringView key, int32_t fallback) const {
    auto text = ReadValue(section, key);
    return text ? ParseIntegerText(*text, u"0x").value_or(fallback) : fallback;
}

bool TIniFile::ReadBool(QStringView section, QStringView key, bool fallback) const {
    // The fallback goes in as 1 or 0, so a missing or unparsable value gives it back unchanged.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(QStringView section, QStringView key, double fallback) const {
    auto text = ReadValue(section, key);
    return text ? ParseCommaFloat(*text).value_or(fallback) : fallback;
}

bool TIniFile::WriteString(QStringView section, QStringView key, const QString& value) {
    if (HasLineBreak(value))
        return false;
    if (auto place = FindKey(section, key)) {
        // The key and "=" stay exactly as written and the rest of the line is replaced, blanks
        // after "=" included. A trailing "\r" is put back so the line end is preserved.
        std::string& line = lines_[place->line];
        const bool endsWithReturn = !line.empty() && line.back() == '\r';
        line = line.substr(0, place->keyEnd + 1) + value.toStdString() + (endsWithReturn ? "\r" : "");
        return true;
    }
    // The section exists but the key does not: insert the key line into it. No such section:
    // append a new one.
    if (auto range = FindSection(section))
        InsertIntoSection(*range, KeyLine(key, value, carriageReturn_));
    else
        AppendSection(section, {KeyLine(key, value, carriageReturn_)});
    return true;
}

void TIniFile::WriteInteger(QStringView section, QStringView key, int32_t value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(QStringView section, QStringView key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::DeleteKey(QStringView section, QStringView key) {
    auto place = FindKey(section, key);
    // Only the first matching line goes. A later duplicate of the key in the same section then
    // becomes the one that reads see.
    if (place)
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(place->line));
    return place.has_value();
}

std::vector<TIniFile::TSection> TIniFile::Sections(const std::function<bool(const QString& name)>& take) const {
    std::vector<TSection> sections;
    QSet<QString> seenSections;
    QSet<QString> seenKeys;
    // Starts false, so key lines before the first header are never taken.
    bool taking = false;
    for (const std::string& line : lines_) {
        if (const auto header = SectionName(line)) {
            const QString name = FromUtf8(*header);
            // A repeated header sets taking to false even when take would accept it, so its key
            // lines are skipped.
            taking = AddedAnew(seenSections, name) && take(name);
            if (taking)
                sections.push_back({name, {}});
            seenKeys.clear();
            continue;
        }
        const std::string_view text = Trimmed(line);
        const size_t equals = text.find('=');
        if (!taking || IsComment(text) || equals == std::string_view::npos)
            continue;
        const QString key = FromUtf8(Trimmed(text.substr(0, equals)));
        if (AddedAnew(seenKeys, key))
            sections.back().values.emplace_back(key, FromUtf8(Trimmed(text.substr(equals + 1))));
    }
    return sections;
}

bool TIniFile::ReplaceSection(QStringView section, const TValues& values) {
    // Everything is checked before any line changes, so a refusal leaves the content untouched.
    if (!IsHeaderName(section) || std::any_of(values.begin(), values.end(), [](const auto& value) {
            return HasLineBreak(value.first) || HasLineBreak(value.second);
        }))
        return false;
    std::vector<std::string> kept;
    bool inside = false;
    for (std::string& line : lines_) {
        // Only a header line changes inside, so every instance of the section, up to the next
        // other header, is dropped. Lines before the first header are kept.
        if (const auto name = SectionName(line))
            inside = SameName(*name, section);
        if (!inside)
            kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    std::vector<std::string> keyLines;
    for (const auto& [key, value] : values)
        keyLines.push_back(KeyLine(key, value, carriageReturn_));
    AppendSection(section, keyLines);
    return true;
}

void TIniFile::InsertIntoSection(const TSectionRange& range, const std::string& keyLine) {
    // After the section's last non-blank line, so the blank line that
    // separates it from the next section stays where it was.
    size_t at = range.end;
    while (at > range.header + 1 && Trimmed(lines_[at - 1]).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), keyLine);
}

void TIniFile::AppendSection(QStringView section, const std::vector<std::string>& keyLines) {
    // An empty line, with the file's carriage return, separates the new section unless the file
    // already ends with a blank line.
    if (!lines_.empty() && !Trimmed(lines_.back()).empty())
        lines_.push_back(carriageReturn_);
    lines_.push_back(QStringLiteral("[%1]").arg(section).toStdString() + carriageReturn_);
    lines_.insert(lines_.end(), keyLines.begin(), keyLines.end());
    // The appended lines are new, so the file now ends with a line end.
    endsWithLineEnd_ = true;
}
