// The controller's time-server list and the catalogue of public time
// servers. The value is "protocol:host" entries joined by ";". The
// catalogue, "sntp-servers.xml" beside the program, groups servers by
// region, describes each host and may name a recommended list.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct TTimeServerEntry {
    QString Protocol;
    QString Host;

    bool operator==(const TTimeServerEntry&) const = default;
};

// The protocols the add dialog offers.
QStringList TimeServerProtocols();

// The entries of a value text: each non-empty ";" piece that splits at ":"
// into exactly two parts; other pieces are dropped.
std::vector<TTimeServerEntry> ParseTimeServers(const QString& text);
QString ComposeTimeServers(const std::vector<TTimeServerEntry>& entries);

// The one check of an entry, whichever way it comes into the list (typed,
// edited in place, a catalogue region, the catalogue's recommended list):
// why it cannot be written to the controller, or empty when it can. The
// protocol must be one offered; the host must not be empty, and a ";" or ":"
// would split it into other entries at the next load, a blank or control
// character would not survive either.
QString TimeServerEntryProblem(const TTimeServerEntry& entry);

// "Вверх" and "Вниз" over the selected rows: each selected row swaps with
// its neighbour, nothing moves when the first (last) row is selected.
// Returns the new selection.
std::vector<bool> MoveSelectedUp(std::vector<TTimeServerEntry>& rows, std::vector<bool> selected);
std::vector<bool> MoveSelectedDown(std::vector<TTimeServerEntry>& rows, std::vector<bool> selected);

class THost {
public:
    THost(QString name, QString host) : Name(std::move(name)), Host(std::move(host)) {}
    QString Name;  // description
    QString Host;  // address
};

// The servers of one region, in file order.
class THosts {
public:
    explicit THosts(QString name) : Name(std::move(name)) {}
    QString Name;

    THost* AddHost(const QString& name, const QString& host);
    int Count() const { return static_cast<int>(items_.size()); }
    // nullptr outside the range.
    THost* Items(int index) const;
    // The first host equal to the text without regard to case.
    THost* FindByHost(const QString& host) const;

private:
    std::vector<std::unique_ptr<THost>> items_;
};

// The regions in file order and the catalogue's recommended list.
class THostsHierarchy {
public:
    THosts* AddRegion(const QString& name);
    int Count() const { return static_cast<int>(items_.size()); }
    THosts* Items(int index) const;
    THost* FindByHost(const QString& host) const;
    // The description of a host from the first region that lists it; "".
    QString HostDescription(const QString& host) const;

    // A value text of entries that pass TimeServerEntryProblem; empty until
    // a catalogue with one is loaded.
    QString Recommended;

    void Clear();

private:
    std::vector<std::unique_ptr<THosts>> items_;
};

// Catalogues larger than this are refused.
constexpr qint64 kLargestServerCatalogue = 1024 * 1024;

// Fills the hierarchy from the file. A missing file leaves it empty and says
// nothing. A file that cannot be read or is no regular file (a FIFO, which
// would freeze the editor, a link to a device) and a file that is not a
// well-formed catalogue (a syntax error, another root, a document type
// declaration, more than 1 MiB) are refused whole: the hierarchy stays empty
// and the result is the message naming the file (and the line). Regions
// without a name and servers without a name or host are skipped, and so are
// servers and recommended entries that TimeServerEntryProblem refuses.
std::optional<QString> LoadServerCatalogue(THostsHierarchy& hierarchy, const QString& fileName);
// The same over bytes already read; fileName only names them in the message.
std::optional<QString> LoadServerCatalogueBytes(THostsHierarchy& hierarchy, const QByteArray& bytes,
                                                const QString& fileName);
