// A userware package's descriptor (JAD): "Key: value" lines, of which the
// update needs the JAR's size, the userware version and the build time.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// The value of a key that begins a line: the exact key, ":", optional
// blanks, then the value to the line's end without its trailing blanks.
// Lines end in CR, LF or CRLF; a leading byte-order mark is skipped; the
// first line with the key wins. Nothing when no line has the key.
std::optional<QString> JadValue(const QByteArray& data, const QByteArray& key);

// "YYYYMMDDhhmmss" as a date-time with whole seconds; nothing for any other
// text or a date that does not exist.
std::optional<QDateTime> ParseBuildTime(const QString& text);

struct TJadFile {
    QByteArray Data;  // the whole file
    int32_t JarSize = 0;
    QString Version;
    QDateTime BuildTime;  // wall-clock fields, whole seconds
};

struct TJadParse {
    std::optional<TJadFile> Jad;
    QString Error;  // why there is none
};

// The descriptor from the file's bytes; a missing or malformed JAR size or
// build time refuses it with a message naming the key.
TJadParse ParseJad(QByteArray data);
