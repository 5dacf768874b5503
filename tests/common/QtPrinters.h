// Readable Qt values in GoogleTest failure messages.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <ostream>

// Prints the text in double quotes, so an empty string shows as "" rather than vanishing.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Each entry is quoted and followed by a space inside brackets; an empty list prints [].
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '[';
    for (const QString& text : texts)
        *out << '"' << text.toStdString() << "\" ";
    *out << ']';
}

// Size first, then the top-left corner: a 10 by 20 rect at (3,4) prints 10x20 at 3,4.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << 'x' << rect.height() << " at " << rect.x() << ',' << rect.y();
}
