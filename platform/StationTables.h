// The family's station tables in the database folder, read into plain
// records: stations ("Stanc.db"), station types ("Types.db"), routes
// ("Path.db") and network addresses ("NetParams.db"); and the two in-place
// rewrites of the Label column that mark the chosen station and route.
// Every call opens the table afresh; failures raise EParadoxError.
#pragma once

#include "ParadoxTable.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr char16_t kStationTable[] = u"Stanc.db";
inline constexpr char16_t kStationTypeTable[] = u"Types.db";
inline constexpr char16_t kRouteTable[] = u"Path.db";
inline constexpr char16_t kNetParamsTable[] = u"NetParams.db";

struct TStancRow {
    int32_t Id = 0;
    uint8_t NetId = 0;
    int32_t Num = 0;
    QString Name;
    uint8_t Typ = 0;
    int32_t Counters = 0;
    int32_t Groups = 0;
    bool Label = false;  // the station chosen last
};

struct TStationTypeRow {
    int32_t TypNum = 0;
    QString TypName;
    QString Program;    // configurator program, relative to this program's folder
    QString Directory;  // its working folder
};

struct TPathRow {
    int32_t Id = 0;
    int32_t StancId = 0;
    int32_t Num = 0;  // route kind: below 10 direct, from 10 dial-up
    QString Name;
    QString Path;  // route text of the station
    QString Telefon;
    QString DGI;  // route text of the dial-out device
    QString InitStr;
    bool Label = false;  // the route chosen for the station
};

struct TNetParamsRow {
    int32_t StancId = 0;
    QString IPAddress;
    int32_t IPPort = 0;
};

// The table's file in the folder. The tables come from a system whose file
// names ignore case ("Stanc.DB" and "Stanc.db" are one file), so an exact
// match is preferred and otherwise any spelling is taken.
QString StationTableFile(const QString& folder, QStringView table);

std::vector<TStancRow> ReadStations(const QString& folder);
std::vector<TStationTypeRow> ReadStationTypes(const QString& folder);
std::vector<TPathRow> ReadRoutes(const QString& folder);
std::vector<TNetParamsRow> ReadNetParams(const QString& folder);

// The station's row; nothing when the table has none with that Id.
std::optional<TStancRow> FindStationRow(const QString& folder, int32_t stationId);
// The route marked in Label for the station (the first, in file order).
std::optional<TPathRow> FindChosenRoute(const QString& folder, int32_t stationId);
std::optional<TNetParamsRow> FindNetParams(const QString& folder, int32_t stationId);

// Label set on the station with the Id and cleared on every other row.
// Returns the number of rows rewritten.
int MarkChosenStation(const QString& folder, int32_t stationId);
// Label set on the route with the Id and cleared on the station's other
// routes; routes of other stations are not touched.
int MarkChosenRoute(const QString& folder, int32_t stationId, int32_t routeId);
