// A small INI file reader and writer. The file is kept line by line, so a
// rewrite changes only the keys written: comments, unknown keys, their order,
// the line endings and the text of untouched values (a "1,5" keeps its
// decimal comma) stay exactly as they were. Section and key names compare
// without regard to case; the first of duplicate sections or keys counts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A whole-number text: optional sign and decimal digits (32-bit range), or
// the given hexadecimal prefix and at most eight hex digits, read as the
// 32-bit pattern they spell (so "0xFFFFFFFF" is -1). Surrounding blanks are
// allowed. The settings file uses the prefix "0x", the command line "$".
std::optional<int32_t> ParseIntegerText(QStringView text, QStringView hexPrefix);

// A number written with the decimal comma ("1,5", "-2", "3,25E2"); a full
// stop, thousands separators or an empty text are not numbers.
std::optional<double> ParseCommaFloat(QStringView text);

class TIniFile {
public:
    TIniFile() = default;

    // No INI file a person or a program of the family writes comes near
    // this; anything larger is not one.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // Replaces the content with the file's; a missing file gives an empty
    // content and true. An unreadable file, or anything that is not a
    // regular file of at most kMaxFileBytes, gives false (content left
    // empty) with the reason in problem; it must not be written over.
    bool Load(const QString& path, QString* problem = nullptr);
    void Parse(const QByteArray& bytes);
    QByteArray ToBytes() const;
    // Writes the whole content to a temporary file in the same folder and
    // renames it over the file only when all of it went in, so a reader
    // never sees half a file and a full disk leaves the old one as it was.
    bool Save(const QString& path, QString* error = nullptr) const;

    bool SectionExists(QStringView section) const;
    bool ValueExists(QStringView section, QStringView key) const;

    // The value text with surrounding blanks removed; nothing when absent.
    std::optional<QString> ReadValue(QStringView section, QStringView key) const;
    QString ReadString(QStringView section, QStringView key, const QString& fallback) const;
    // Decimal or "0x" hexadecimal; empty or unparsable: the fallback.
    int32_t ReadInteger(QStringView section, QStringView key, int32_t fallback) const;
    // An integer: 0 false, anything else true; not a number: the fallback.
    bool ReadBool(QStringView section, QStringView key, bool fallback) const;
    // Decimal comma; unparsable: the fallback.
    double ReadFloat(QStringView section, QStringView key, double fallback) const;

    // Sets the value in place, or adds the key at the end of its section, or
    // the section at the end of the file. A value with a line break would
    // smuggle further keys into the file: it is refused (false).
    bool WriteString(QStringView section, QStringView key, const QString& value);
    void WriteInteger(QStringView section, QStringView key, int32_t value);
    void WriteBool(QStringView section, QStringView key, bool value);
    // Removes the key's line; false when there was none.
    bool DeleteKey(QStringView section, QStringView key);

    // The sections whose names (as written) take accepts, each with its keys
    // and values as reads see them (the first of duplicate keys, values
    // without surrounding blanks), in file order; a repeated section is left
    // out, as reads see only the first. One pass over the lines, and only
    // the lines of the sections taken are converted.
    using TValues = std::vector<std::pair<QString, QString>>;
    struct TSection {
        QString name;
        TValues values;
    };
    std::vector<TSection> Sections(const std::function<bool(const QString& name)>& take) const;
    // The section's lines (every instance of it) replaced by a header at the
    // end of the file and these keys and values, in one pass. False, nothing
    // changed, for a name that cannot be a section header or a key or value
    // with a line break.
    bool ReplaceSection(QStringView section, const TValues& values);

private:
    struct TKeyPlace {
        size_t line;
        size_t keyEnd;  // end of the key text as written in the line
    };
    struct TSectionRange {
        size_t header;
        size_t end;  // one past the section's last line
    };

    std::optional<TSectionRange> FindSection(QStringView section) const;
    std::optional<TKeyPlace> FindKey(QStringView section, QStringView key) const;
    void AppendSection(QStringView section, const std::vector<std::string>& keyLines);
    void InsertIntoSection(const TSectionRange& range, const std::string& keyLine);

    std::vector<std::string> lines_;  // up to their "\n", a carriage return included
    std::string carriageReturn_;      // "\r" when the file's lines end in CR LF, for lines we add
    bool endsWithLineEnd_ = true;
    bool byteOrderMark_ = false;
};
