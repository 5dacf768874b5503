/*
 * Maps the four station tables onto the plain row structs. Each reader resolves the file with
 * StationTableFile, opens the whole table and converts every record with one of the To*
 * converters. The converters read fields by name, so column order in the file does not matter, and
 * null fields come out as 0, empty text or false. The finders reopen the table on each call and
 * take the first match in file order. The two Mark functions rewrite Label through
 * TParadoxTable::Edit.
 */
#include "StationTables.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Null reads as 0, so a row with a null Id matches stationId 0 in the finders.
int32_t Int32(const TParadoxRecord& row, QStringView field) { return static_cast<int32_t>(row.Integer(field)); }

// Byte columns keep the low 8 bits, as the station record's Byte fields do.
uint8_t Byte(const TParadoxRecord& row, QStringView field) { return static_cast<uint8_t>(row.Integer(field) & 0xFF); }

// An EParadoxError from Open propagates to the caller; an empty table gives an empty vector.
template <typename TRow, typename TConvert>
std::vector<TRow> ReadAll(const QString& folder, QStringView table, TConvert convert) {
    std::vector<TRow> rows;
    const auto opened = TParadoxTable::Open(StationTableFile(folder, table));
    for (const auto& record : opened.Records())
        rows.push_back(convert(record));
    return rows;
}

// The braces fill TStancRow in member order (Id, NetId, Num, Name, Typ, Counters, Groups, Label),
// so reordering the struct's members silently reassigns columns of matching types.
TStancRow ToStation(const TParadoxRecord& r) {
    return {Int32(r, u"Id"), Byte(r, u"NetId"),     Int32(r, u"Num"),    r.Text(u"Name"),
            Byte(r, u"Typ"), Int32(r, u"Counters"), Int32(r, u"Groups"), r.Boolean(u"Label")};
}

TStationTypeRow ToStationType(const TParadoxRecord& r) {
    return {Int32(r, u"TypNum"), r.Text(u"TypName"), r.Text(u"Program"), r.Text(u"Directory")};
}

// Same member-order rule as ToStation, here for the nine TPathRow members.
TPathRow ToRoute(const TParadoxRecord& r) {
    return {Int32(r, u"Id"),    Int32(r, u"StancId"), Int32(r, u"Num"),   r.Text(u"Name"),    r.Text(u"Path"),
            r.Text(u"Telefon"), r.Text(u"DGI"),       r.Text(u"InitStr"), r.Boolean(u"Label")};
}

TNetParamsRow ToNetParams(const TParadoxRecord& r) {
    return {Int32(r, u"StancId"), r.Text(u"IPAddress"), Int32(r, u"IPPort")};
}

}  // namespace

// Example: with only "Stanc.DB" on disk, the exact "Stanc.db" is missing and the scan returns
// "Stanc.DB". With several spellings the first in entryList order wins. With none, the exact path
// is returned, so Open raises the missing-file error for that name.
QString StationTableFile(const QString& folder, QStringView table) {
    QDir dir(folder);
    QString exact = dir.filePath(table.toString());
    if (QFileInfo::exists(exact))
        return exact;
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return exact;
}

std::vector<TStancRow> ReadStations(const QString& folder) {
    return ReadAll<TStancRow>(folder, kStationTable, ToStation);
}

std::vector<TStationTypeRow> ReadStationTypes(const QString& folder) {
    return ReadAll<TStationTypeRow>(folder, kStationTypeTable, ToStationType);
}

std::vector<TPathRow> ReadRoutes(const QString& folder) { return ReadAll<TPathRow>(folder, kRouteTable, ToRoute); }

std::vector<TNetParamsRow> ReadNetParams(const QString& folder) {
    return ReadAll<TNetParamsRow>(folder, kNetParamsTable, ToNetParams);
}

std::optional<TStancRow> FindStationRow(const QString& folder, int32_t stationId) {
    auto table = TParadoxTable::Open(StationTableFile(folder, kStationTable));
    const auto* row = table.FindFirst([&](const TParadoxRecord& r) { return Int32(r, u"Id") == stationId; });
    return row ? std::optional<TStancRow>(ToStation(*row)) : std::nullopt;
}

// A null Label reads as false, so such a route is never taken as chosen.
std::optional<TPathRow> FindChosenRoute(const QString& folder, int32_t stationId) {
    auto table = TParadoxTable::Open(StationTableFile(folder, kRouteTable));
    const auto* row = table.FindFirst(
        [&](const TParadoxRecord& r) { return Int32(r, u"StancId") == stationId && r.Boolean(u"Label"); });
    return row ? std::optional<TPathRow>(ToRoute(*row)) : std::nullopt;
}

std::optional<TNetParamsRow> FindNetParams(const QString& folder, int32_t stationId) {
    auto table = TParadoxTable::Open(StationTableFile(folder, kNetParamsTable));
    const auto* row = table.FindFirst([&](const TParadoxRecord& r) { return Int32(r, u"StancId") == stationId; });
    return row ? std::optional<TNetParamsRow>(ToNetParams(*row)) : std::nullopt;
}

// Every row gets Label, but Edit writes only rows whose value changed. Example: moving the mark
// from station 5 to 7 writes two rows. An Id that no row has clears every Label.
int MarkChosenStation(const QString& folder, int32_t stationId) {
    return TParadoxTable::Edit(StationTableFile(folder, kStationTable), [&](TParadoxTable::TRows& rows) {
        for (auto& row : rows)
            row.Set(u"Label", Int32(row, u"Id") == stationId);
    });
}

// If routeId is not among the station's routes, all of that station's labels are cleared.
int MarkChosenRoute(const QString& folder, int32_t stationId, int32_t routeId) {
    return TParadoxTable::Edit(StationTableFile(folder, kRouteTable), [&](TParadoxTable::TRows& rows) {
        for (auto& row : rows)
            if (Int32(row, u"StancId") == stationId)
                row.Set(u"Label", Int32(row, u"Id") == routeId);
    });
}
