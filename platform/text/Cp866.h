// The station tables keep their texts in the DOS Cyrillic code page 866;
// inside the program texts are UTF-8. Conversion goes through iconv.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Every byte has a character in CP866, so decoding always succeeds.
QString DecodeCp866(const QByteArray& bytes);
// Nothing when the text holds a character that CP866 cannot represent
// (nothing is replaced by "?").
std::optional<QByteArray> EncodeCp866(const QString& text);
