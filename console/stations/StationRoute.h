// What loading a station shows and sets: the tool bar's station name and
// route caption, and the station's network address for the TCP/IP link.
#pragma once

#include "core/LinkRecords.h"

#include <QString>

#include <cstdint>

inline const QString kNoStationCaption = QStringLiteral("Не выбран");
inline const QString kRouteCaption = QStringLiteral("Маршрут");
inline const QString kNoRouteCaption = QStringLiteral("Маршрут не задан");

struct TStationRoute {
    QString RouteCaption;  // "Маршрут  -  <name>" or "Маршрут не задан"
    TNetConnectData Net;   // with the station's Id; empty address and port 0 without a row
};

// Reads "Path.db" and "NetParams.db"; raises EParadoxError when a table
// cannot be read.
TStationRoute ReadStationRoute(const QString& databaseFolder, int32_t stationId);
