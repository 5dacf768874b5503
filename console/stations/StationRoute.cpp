/*
 * Gathers, for one station, the route caption and the network address that the tool bar and the
 * TCP/IP link need, each from its own table.
 */
#include "StationRoute.h"

#include "StationTables.h"

TStationRoute ReadStationRoute(const QString& databaseFolder, int32_t stationId) {
    TStationRoute loaded;
    loaded.Net.StancId = stationId;
    const auto route = FindChosenRoute(databaseFolder, stationId);
    loaded.RouteCaption = route ? QStringLiteral("Маршрут  -  %1").arg(route->Name) : kNoRouteCaption;
    if (const auto net = FindNetParams(databaseFolder, stationId)) {
        loaded.Net.IPAddress = net->IPAddress;
        loaded.Net.IPPort = net->IPPort;
    }
    return loaded;
}
