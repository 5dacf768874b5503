/*
 * Parses and edits ";"-separated connection strings. TJConnParams lower-cases each fragment's name
 * and value, split at a caller-chosen separator, and fails as a whole on one bad fragment. The
 * TConnPair functions split at "=" with case kept, set, remove or find keys by case-insensitive
 * name, and join the pairs back in their order.
 */
#include "text/ConnParams.h"

#include <QStringList>

#include <algorithm>

// Both parts are lower-cased, so "BaudRate=9600" is stored as "baudrate" and "9600".
TJConnParam::TJConnParam(const QString& name, const QString& value) : Name(name.toLower()), Value(value.toLower()) {}

std::optional<TJConnParam> TJConnParam::CreateFromText(const QString& text, QChar separator, QString* error) {
    // Only the first separator splits: with ":", the text "ntp:host:1" gives name "ntp" and value
    // "host:1".
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        if (error)
            *error = QStringLiteral("Неверная запись параметра (%1).").arg(text);
        return std::nullopt;
    }
    return TJConnParam(text.left(at), text.mid(at + 1));
}

// One fragment without a separator drops every pair read so far.
std::optional<TJConnParams> TJConnParams::Parse(const QString& text, QChar separator, QString* error) {
    TJConnParams list;
    for (const QString& fragment : text.split(u';', Qt::SkipEmptyParts)) {
        auto param = TJConnParam::CreateFromText(fragment, separator, error);
        if (!param)
            return std::nullopt;
        list.items_.push_back(*param);
    }
    return list;
}

std::vector<TConnPair> SplitConnPairs(const QString& text) {
    std::vector<TConnPair> pairs;
    for (const QString& fragment : text.split(u';', Qt::SkipEmptyParts)) {
        // A fragment without "=" becomes a name with an empty value, which joins back as "name=".
        const qsizetype at = fragment.indexOf(u'=');
        if (at < 0)
            pairs.push_back({fragment, QString()});
        else
            pairs.push_back({fragment.left(at), fragment.mid(at + 1)});
    }
    return pairs;
}

QString JoinConnPairs(const std::vector<TConnPair>& pairs) {
    QStringList fragments;
    for (const TConnPair& pair : pairs)
        fragments << pair.Name + u'=' + pair.Value;
    return fragments.join(u';');
}

namespace {
auto FindName(std::vector<TConnPair>& pairs, const QString& name) {
    return std::find_if(pairs.begin(), pairs.end(),
                        [&](const TConnPair& pair) { return pair.Name.compare(name, Qt::CaseInsensitive) == 0; });
}
}  // namespace

void SetConnPair(std::vector<TConnPair>& pairs, const QString& name, const QString& value) {
    auto found = FindName(pairs, name);
    if (found == pairs.end())
        pairs.push_back({name, value});
    else
        found->Value = value;
}

// This removes every pair of that name, while SetConnPair and FindConnPair touch only the first
// one.
void RemoveConnPair(std::vector<TConnPair>& pairs, const QString& name) {
    std::erase_if(pairs, [&](const TConnPair& pair) { return pair.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QString> FindConnPair(const std::vector<TConnPair>& pairs, const QString& name) {
    for (const TConnPair& pair : pairs)
        if (pair.Name.compare(name, Qt::CaseInsensitive) == 0)
            return pair.Value;
    return std::nullopt;
}
