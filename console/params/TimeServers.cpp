/*
 * Keeps the time-server value as ";"-joined "protocol:host" entries, checks single entries,
 * reorders selected rows, and builds the regional catalogue of public servers from XML.
 * ParseTimeServers and ComposeTimeServers give back the same entries for any list that passes
 * TimeServerEntryProblem. The same check filters catalogue servers and the recommended list while
 * loading. LoadServerCatalogue reads the file through ReadWholeFile and hands the bytes to
 * LoadServerCatalogueBytes. That function clears the hierarchy first and again on any refusal, so
 * the caller ends with either a whole catalogue or an empty one. Regions and hosts are owned
 * through unique_ptr, and the raw pointers handed out last until Clear.
 */
#include "params/TimeServers.h"

#include "WholeFile.h"

#include <QFileInfo>
#include <QXmlStreamReader>

// The order counts: the add dialog lists these protocols as given and preselects the first.
QStringList TimeServerProtocols() {
    return {QStringLiteral("sntp"), QStringLiteral("time-tcp"), QStringLiteral("time-udp")};
}

std::vector<TTimeServerEntry> ParseTimeServers(const QString& text) {
    std::vector<TTimeServerEntry> entries;
    // SkipEmptyParts drops the pieces of ";;" and of a trailing ";". For example,
    // "sntp:a;;time-udp:b;" gives two entries. Nothing is validated here.
    for (const QString& piece : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = piece.split(u':');
        // "sntp:host:123" splits into three parts and "sntp" into one, so both are dropped
        // silently.
        if (parts.size() == 2)
            entries.push_back({parts.at(0), parts.at(1)});
    }
    return entries;
}

// Nothing is escaped, so a host holding ":" or ";" would not parse back to the same entry. An
// empty vector gives an empty text.
QString ComposeTimeServers(const std::vector<TTimeServerEntry>& entries) {
    QStringList texts;
    for (const TTimeServerEntry& entry : entries)
        texts << entry.Protocol + u':' + entry.Host;
    return texts.join(u';');
}

QString TimeServerEntryProblem(const TTimeServerEntry& entry) {
    // The protocol is compared with case, so "SNTP" is refused. The message shows it simplified.
    if (!TimeServerProtocols().contains(entry.Protocol))
        return QStringLiteral("Протокол «%1» не поддерживается.").arg(entry.Protocol.simplified());
    if (entry.Host.isEmpty())
        return QStringLiteral("Не задано имя сервера.");
    // Characters are checked in order, so the first offending character decides which of the two
    // messages is shown.
    for (const QChar c : entry.Host) {
        if (c == u';' || c == u':')
            return QStringLiteral("Имя сервера «%1» не может содержать знаки «;» и «:».").arg(entry.Host);
        // isSpace covers tabs and line breaks. The category tests also catch other control
        // characters and invisible format characters.
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("Имя сервера «%1» не может содержать пробелы и управляющие символы.")
                .arg(entry.Host.simplified());
    }
    return {};
}

// The selection is resized to the rows: missing flags count as unselected and extra ones are
// dropped. Rows are walked from the top, and the flag travels with its row. Rows A B C with
// selection {F,T,T}: at i=1, B and A swap, giving B A C and {T,F,T}; at i=2, C and A swap, giving
// B C A and {T,T,F}. A selected block thus moves up as one.
std::vector<bool> MoveSelectedUp(std::vector<TTimeServerEntry>& rows, std::vector<bool> selected) {
    selected.resize(rows.size());
    if (rows.empty() || selected.front())
        return selected;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (!selected[i])
            continue;
        std::swap(rows[i], rows[i - 1]);
        selected[i] = selected[i - 1];
        selected[i - 1] = true;
    }
    return selected;
}

// This mirrors MoveSelectedUp, walking from the bottom.
std::vector<bool> MoveSelectedDown(std::vector<TTimeServerEntry>& rows, std::vector<bool> selected) {
    selected.resize(rows.size());
    if (rows.empty() || selected.back())
        return selected;
    // i runs from size-2 down to 0. Rows A B C with selection {T,T,F}: at i=1 the result is A C B
    // and {T,F,T}; at i=0 it is C A B and {F,T,T}.
    for (size_t i = rows.size() - 1; i-- > 0;) {
        if (!selected[i])
            continue;
        std::swap(rows[i], rows[i + 1]);
        selected[i] = selected[i + 1];
        selected[i + 1] = true;
    }
    return selected;
}

// ---- the catalogue ----------------------------------------------------------

THost* THosts::AddHost(const QString& name, const QString& host) {
    items_.push_back(std::make_unique<THost>(name, host));
    return items_.back().get();
}

// A negative index or one past the end gives nullptr rather than touching the vector.
THost* THosts::Items(int index) const { return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr; }

THost* THosts::FindByHost(const QString& host) const {
    for (const auto& item : items_)
        if (item->Host.compare(host, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

THosts* THostsHierarchy::AddRegion(const QString& name) {
    items_.push_back(std::make_unique<THosts>(name));
    return items_.back().get();
}

THosts* THostsHierarchy::Items(int index) const {
    return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

// Regions are searched in file order, so a host listed in two regions resolves to the first.
THost* THostsHierarchy::FindByHost(const QString& host) const {
    for (const auto& region : items_)
        if (THost* found = region->FindByHost(host))
            return found;
    return nullptr;
}

QString THostsHierarchy::HostDescription(const QString& host) const {
    const THost* found = FindByHost(host);
    // A host not in the catalogue has an empty description.
    return found ? found->Name : QString();
}

void THostsHierarchy::Clear() {
    // Every THosts and THost pointer handed out before this call is destroyed here.
    items_.clear();
    Recommended.clear();
}

namespace {

// Child element names match without case, so "Region" and "SERVER" count. The root name is still
// compared exactly further down.
bool NameIs(const QXmlStreamReader& xml, QStringView name) {
    return xml.name().compare(name, Qt::CaseInsensitive) == 0;
}

// The children of the current element: elements are handed to visit, an
// element's own children are skipped unless visit reads them.
template <typename TVisit>
void ForEachChild(QXmlStreamReader& xml, TVisit visit) {
    // readNextStartElement stops at the end of the current element or on an error. Each visit must
    // leave the reader at its child's end element, by skipping or by reading it through.
    while (xml.readNextStartElement())
        visit();
}

void ReadRegion(QXmlStreamReader& xml, THostsHierarchy& hierarchy) {
    const auto attributes = xml.attributes();
    // A region without a name is skipped together with all its servers.
    if (!attributes.hasAttribute(QStringLiteral("name"))) {
        xml.skipCurrentElement();
        return;
    }
    THosts* region = hierarchy.AddRegion(attributes.value(QStringLiteral("name")).toString());
    ForEachChild(xml, [&] {
        const auto server = xml.attributes();
        // A server needs the element name and both attributes. The host is read in any case, but
        // it is used only when the entry is usable.
        const bool usable = NameIs(xml, u"server") && server.hasAttribute(QStringLiteral("name")) &&
                            server.hasAttribute(QStringLiteral("host"));
        const QString host = server.value(QStringLiteral("host")).toString();
        // The public-server list adds its choices as sntp entries.
        if (usable && TimeServerEntryProblem({QStringLiteral("sntp"), host}).isEmpty())
            region->AddHost(server.value(QStringLiteral("name")).toString(), host);
        // Every child is skipped, usable or not. Anything nested under a server is ignored, and
        // the reader stays at the region's level.
        xml.skipCurrentElement();
    });
}

// The recommended list as "Рекомендуемые" puts it into the editor: only
// the entries that could also have been typed.
QString UsableEntries(const QString& text) {
    // For example, "sntp:a;ftp:b;sntp:c d" becomes "sntp:a": "ftp" is not offered and "c d" holds
    // a blank.
    std::vector<TTimeServerEntry> usable;
    for (const TTimeServerEntry& entry : ParseTimeServers(text))
        if (TimeServerEntryProblem(entry).isEmpty())
            usable.push_back(entry);
    return ComposeTimeServers(usable);
}

QString Refusal(const QString& fileName, qint64 line, const QString& reason) {
    // The two-argument arg fills %1 with the bare file name, without its folder, and %2 with the
    // reason. The chained arg then fills %3 with the line.
    return QStringLiteral("Список серверов точного времени «%1» не загружен: %2 (строка %3).")
        .arg(QFileInfo(fileName).fileName(), reason)
        .arg(line);
}

}  // namespace

std::optional<QString> LoadServerCatalogueBytes(THostsHierarchy& hierarchy, const QByteArray& bytes,
                                                const QString& fileName) {
    // The hierarchy is cleared before the size check, so even a refused size leaves it empty.
    hierarchy.Clear();
    // The size is checked before any parsing, so the reported line is always 1.
    if (bytes.size() > kLargestServerCatalogue)
        return Refusal(fileName, 1, QStringLiteral("файл больше 1 МБ"));
    QXmlStreamReader xml(bytes);
    const auto refuse = [&](const QString& reason) {
        // The hierarchy is cleared again because regions may already have been added before an
        // error further on.
        hierarchy.Clear();
        return Refusal(fileName, xml.lineNumber(), reason);
    };
    // The whole document is read, so that an error anywhere refuses it.
    while (!xml.atEnd() && !xml.isStartElement()) {
        xml.readNext();
        if (xml.isDTD())
            return refuse(QStringLiteral("объявление типа документа не допускается"));
    }
    if (!xml.isStartElement())
        return refuse(xml.errorString());  // the reader ends in an error when no element came
    // Unlike the children, the root name is compared with case.
    if (xml.name() != u"serverlist")
        return refuse(QStringLiteral("корневой элемент «%1» вместо «serverlist»").arg(xml.name()));
    const auto root = xml.attributes();
    // A missing attribute gives an empty text, and the Recommended button then stays hidden.
    const QString recommended = root.value(QStringLiteral("recommended")).toString();
    ForEachChild(xml, [&] {
        if (NameIs(xml, u"region"))
            ReadRegion(xml, hierarchy);
        else
            xml.skipCurrentElement();
    });
    // Reading goes on past the root's end, so trailing content such as a second root element still
    // raises an error.
    while (!xml.hasError() && !xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return refuse(xml.errorString());
    // The recommended list is set only once the whole document has passed.
    hierarchy.Recommended = UsableEntries(recommended);
    return std::nullopt;
}

std::optional<QString> LoadServerCatalogue(THostsHierarchy& hierarchy, const QString& fileName) {
    hierarchy.Clear();
    const TFileRead read = ReadWholeFile(fileName, kLargestServerCatalogue);
    // A missing file returns the same empty result as an empty catalogue.
    if (read.Outcome == TFileRead::TOutcome::Missing)
        return std::nullopt;  // no catalogue, no message
    if (read.Outcome == TFileRead::TOutcome::Refused)
        return QStringLiteral("Список серверов точного времени «%1» не загружен: %2.")
            .arg(QFileInfo(fileName).fileName(), read.Problem);
    return LoadServerCatalogueBytes(hierarchy, read.Bytes, fileName);
}
