// Route set-up before every exchange: completes the station record (route
// word, number, type) from the station tables, decides whether the station
// is reached directly or through a dial-up line, and finds the station's
// network address for a line that follows it.
#pragma once

#include "LinkRecords.h"

#include <optional>

class IRouteSetup {
public:
    virtual ~IRouteSetup() = default;
    // True when the station can be reached now; fills Address, Num and Typ.
    virtual bool OpenRoute(TStancDescription& station) = 0;
    // Hangs up the current line.
    virtual void CloseRoute() = 0;
    // The station's network address, read afresh; an empty one when the
    // tables give none, so that no request reuses another station's
    // connection. Nothing where no tables are at hand: the address of the
    // port settings serves every station then.
    virtual std::optional<TNetConnectData> StationAddress(int32_t /*stationId*/) { return std::nullopt; }
};

// Every station is reached directly over the open transport, as it stands.
// Used where no station tables are at hand (tests, the simulator's clients).
class TDirectRouteSetup : public IRouteSetup {
public:
    bool OpenRoute(TStancDescription&) override { return true; }
    void CloseRoute() override {}
};
