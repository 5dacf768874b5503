// Connection strings of the controller: name-value pairs joined by ";",
// such as "baudrate=9600;bitsperchar=8;...", or the time-server list with ":"
// between protocol and host.
#pragma once

#include <QString>

#include <optional>
#include <vector>

struct TJConnParam {
    QString Name;   // lower case, not trimmed
    QString Value;  // lower case, not trimmed

    TJConnParam(const QString& name, const QString& value);
    // Splits at the first separator; nothing (and the error text) without one.
    static std::optional<TJConnParam> CreateFromText(const QString& text, QChar separator, QString* error);
};

// The pairs in text order. Empty fragments (";;", a leading or trailing ";")
// are skipped; a value may contain the name-value separator.
class TJConnParams {
public:
    // Nothing, with "Неверная запись параметра (...)." in error, when a fragment
    // has no name-value separator.
    static std::optional<TJConnParams> Parse(const QString& text, QChar separator, QString* error);

    int Count() const { return static_cast<int>(items_.size()); }
    const TJConnParam& Items(int index) const { return items_.at(index); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TJConnParam> items_;
};

// The fragments of a connection string as written, case kept: used where the
// program changes some keys of a device string and must keep the others.
struct TConnPair {
    QString Name;
    QString Value;
};
std::vector<TConnPair> SplitConnPairs(const QString& text);
QString JoinConnPairs(const std::vector<TConnPair>& pairs);
// Sets (or appends) the key, compared without regard to case.
void SetConnPair(std::vector<TConnPair>& pairs, const QString& name, const QString& value);
void RemoveConnPair(std::vector<TConnPair>& pairs, const QString& name);
// The value of the first pair of that name; nothing when absent.
std::optional<QString> FindConnPair(const std::vector<TConnPair>& pairs, const QString& name);
