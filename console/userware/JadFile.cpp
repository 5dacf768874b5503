/*
 * Finds "Key: value" lines in a descriptor's raw bytes and turns the three keys the update needs
 * into a TJadFile. ParseJad looks up each key with JadValue. It accepts the JAR size only as a
 * decimal below 2^31 and the build time only as fourteen digits that form a real UTC date-time. It
 * keeps the whole byte array for sending.
 */
#include "userware/JadFile.h"

#include <QRegularExpression>

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool IsBlank(QChar ch) { return ch == u' ' || ch == u'\t'; }
bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

// The position after the line end at or after from.
qsizetype NextLine(const QByteArray& data, qsizetype from) {
    while (from < data.size() && !IsLineEnd(data[from]))
        ++from;
    // A CR directly followed by LF counts as one line end: "A\r\nB" from 0 stops at 1 and returns
    // 3, while "\n\r" is two line ends.
    if (from < data.size() && data[from] == '\r')
        ++from;
    if (from < data.size() && data[from] == '\n')
        ++from;
    return from;
}

std::optional<int32_t> WholeDecimalBelow2To31(const QString& text) {
    static const QRegularExpression kDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,10}")));
    if (!kDigits.match(text).hasMatch())
        return std::nullopt;
    // Ten digits at most cannot overflow a qlonglong, so the range test alone decides:
    // "2147483647" passes, "2147483648" does not, and a sign, blank or empty text already failed
    // the pattern.
    const qlonglong value = text.toLongLong();
    if (value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}

}  // namespace

std::optional<QString> JadValue(const QByteArray& data, const QByteArray& key) {
    qsizetype line = data.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    for (; line < data.size(); line = NextLine(data, line)) {
        const qsizetype colon = line + key.size();
        // The colon position is tested first, so the key comparison never reads past the data; a
        // line "MIDlet-Version-X: 1" does not match "MIDlet-Version" because the byte after the
        // key must be ':'.
        if (colon >= data.size() || data[colon] != ':' || data.mid(line, key.size()) != key)
            continue;
        qsizetype end = colon + 1;
        while (end < data.size() && !IsLineEnd(data[end]))
            ++end;
        // Trimmed after decoding: the decoder drops a byte-order mark, which
        // would otherwise leave the blanks after it at the front.
        QString value = QString::fromUtf8(data.mid(colon + 1, end - colon - 1));
        qsizetype first = 0;
        qsizetype last = value.size();
        while (first < last && IsBlank(value[first]))
            ++first;
        while (last > first && IsBlank(value[last - 1]))
            --last;
        return value.mid(first, last - first);
    }
    return std::nullopt;
}

std::optional<QDateTime> ParseBuildTime(const QString& text) {
    static const QRegularExpression kDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{14}")));
    if (!kDigits.match(text).hasMatch())
        return std::nullopt;
    // Fields are cut by position only after the pattern matched, so toInt always sees two or four
    // digits; a month of 13 or an hour of 24 makes the date or time invalid and refuses the text.
    const QDate date(text.mid(0, 4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    const QTime time(text.mid(8, 2).toInt(), text.mid(10, 2).toInt(), text.mid(12, 2).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

TJadParse ParseJad(QByteArray data) {
    TJadFile jad;
    const auto jarSize = WholeDecimalBelow2To31(JadValue(data, "MIDlet-Jar-Size").value_or(QString()));
    if (!jarSize)
        return {std::nullopt, QStringLiteral("В файле JAD нет верного размера файла JAR (MIDlet-Jar-Size).")};
    jad.JarSize = *jarSize;
    // A missing version is not refused; it becomes an empty string.
    jad.Version = JadValue(data, "MIDlet-Version").value_or(QString());
    const QString buildText = JadValue(data, "Build-Time").value_or(QString());
    const auto buildTime = ParseBuildTime(buildText);
    // An absent Build-Time gives empty text, which fails the pattern and is reported with empty
    // quotes; the text quoted is cut to 40 characters.
    if (!buildTime)
        return {std::nullopt,
                QStringLiteral("Неверная дата сборки (Build-Time) в файле JAD: \"%1\".").arg(buildText.left(40))};
    jad.BuildTime = *buildTime;
    jad.Data = std::move(data);
    return {std::move(jad), {}};
}
