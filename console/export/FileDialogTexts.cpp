/*
 * Renders file sizes, file types and modification dates for the file dialogs' list in Russian and
 * the program's locale.
 */
#include "export/FileDialogTexts.h"

#include <QLocale>

#include <array>
#include <utility>

namespace {

// Russian agrees the noun with the number: 1, 21 байт; 2-4, 22-24 байта;
// 5-20, 11-14 байт.
QString BytesWord(qint64 count) {
    const qint64 lastTwo = count % 100;
    const qint64 last = count % 10;
    // Teens are excluded: 12 gives lastTwo 12 and "байт", while 22 gives last 2, lastTwo 22 and
    // "байта".
    const bool few = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
    return few ? QStringLiteral("байта") : QStringLiteral("байт");
}

}  // namespace

QString FileSizeText(qint64 bytes) {
    static const std::array<QString, 4> kUnits = {QStringLiteral("КБ"), QStringLiteral("МБ"), QStringLiteral("ГБ"),
                                                  QStringLiteral("ТБ")};
    const QLocale locale;
    if (bytes < 1024)
        return locale.toString(bytes) + u' ' + BytesWord(bytes);
    // Example: 3000 bytes is 2.9297 KB, printed with two decimals in the locale's form, "2,93 КБ"
    // in a Russian locale.
    double value = double(bytes) / 1024;
    size_t unit = 0;
    // Division stops at terabytes, so larger sizes show as a TB count of 1024 or more.
    while (value >= 1024 && unit + 1 < kUnits.size()) {
        value /= 1024;
        ++unit;
    }
    return locale.toString(value, 'f', 2) + u' ' + kUnits[unit];
}

QString FileTypeText(const QString& qtText) {
    static const std::array<std::pair<const char16_t*, const char16_t*>, 5> kWords = {{
        {u"Folder", u"Папка"},
        {u"Drive", u"Диск"},
        {u"File", u"Файл"},
        {u"Shortcut", u"Ярлык"},
        {u"Alias", u"Ярлык"},
    }};
    for (const auto& [english, russian] : kWords)
        if (qtText == QStringView(english))
            return QString::fromUtf16(russian);
    return qtText;
}

QString FileDateText(const QDateTime& modified) { return QLocale().toString(modified, QLocale::ShortFormat); }
