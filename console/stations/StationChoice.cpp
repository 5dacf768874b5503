/*
 * Turns a station row into the link's station record by joining it with its type row, after
 * checking that another type's configurator program exists, and marks the station as the one
 * chosen last. ReadStationList gathers the rows for the selection dialog, with a type name per
 * station and the index of the marked station.
 */
#include "StationChoice.h"

#include "devices/ConsoleTrace.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

std::optional<TStationTypeRow> TypeOf(const QString& folder, uint8_t typ) {
    // Reads the whole types table on each call and takes the first row with the number; a read
    // error propagates to the caller.
    for (const TStationTypeRow& type : ReadStationTypes(folder)) {
        if (type.TypNum == typ)
            return type;
    }
    return std::nullopt;
}

TStancDescription DescriptionOf(const TStancRow& row, const TStationTypeRow& type) {
    TStancDescription station;
    station.Id = row.Id;
    station.NetId = row.NetId;
    station.Num = row.Num;
    station.Name = row.Name;
    station.Typ = row.Typ;
    station.Counters = row.Counters;
    station.Groups = row.Groups;
    station.Program = type.Program;
    station.Directory = type.Directory;
    return station;
}

}  // namespace

TStationChooser::TStationChooser(QString databaseFolder, QString programFolder, IMessageBoxes& boxes)
    : databaseFolder_(std::move(databaseFolder)), programFolder_(std::move(programFolder)), boxes_(boxes) {}

std::optional<TStancDescription> TStationChooser::Choose(const TStancRow& row) {
    const std::optional<TStationTypeRow> type = TypeOf(databaseFolder_, row.Typ);
    if (!type)
        return std::nullopt;
    // The configurator of our own type is this program, already running; the
    // others must be there to be handed the station.
    if (row.Typ != kOwnStationType && !QFileInfo(QDir(programFolder_).filePath(type->Program)).isFile()) {
        boxes_.ShowError(kNoConfiguratorText);
        return std::nullopt;
    }
    // Marked only after both checks pass, so a refused station leaves the previous mark in place.
    MarkChosenStation(databaseFolder_, row.Id);
    return DescriptionOf(row, *type);
}

std::optional<TStancDescription> TStationChooser::Find(int32_t stationId) {
    const std::optional<TStancRow> row = FindStationRow(databaseFolder_, stationId);
    if (!row)
        return std::nullopt;
    return Choose(*row);
}

TStationList ReadStationList(const QString& databaseFolder) {
    TStationList list;
    // Not caught: a station table that cannot be read aborts the whole list.
    list.Stations = ReadStations(databaseFolder);
    std::vector<TStationTypeRow> types;
    try {
        types = ReadStationTypes(databaseFolder);
    } catch (const std::exception& error) {
        // The list still shows the stations, only without type names.
        qCDebug(lcDeskConsole) << "station types not read:" << error.what();
    }
    for (const TStancRow& station : list.Stations) {
        const auto type =
            std::find_if(types.begin(), types.end(), [&](const TStationTypeRow& t) { return t.TypNum == station.Typ; });
        // Keeps TypeNames index-aligned with Stations, one entry per station even when the type is
        // missing.
        list.TypeNames.push_back(type == types.end() ? QString() : type->TypName);
    }
    const auto marked =
        std::find_if(list.Stations.begin(), list.Stations.end(), [](const TStancRow& s) { return s.Label; });
    if (marked != list.Stations.end())
        list.InitialRow = int(marked - list.Stations.begin());
    return list;
}
