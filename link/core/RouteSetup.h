// Route set-up before every exchange: completes the station record (route
// word, number, type) from the station tables and decides whether the
// station is reached directly or through a dial-up line.
#pragma once

#include "LinkRecords.h"

class IRouteSetup {
public:
    virtual ~IRouteSetup() = default;
    // True when the station can be reached now; fills Address, Num and Typ.
    virtual bool OpenRoute(TStancDescription& station) = 0;
    // Hangs up the current line.
    virtual void CloseRoute() = 0;
};

// Every station is reached directly over the open transport, as it stands.
// Used where no station tables are at hand (tests, the simulator's clients).
class TDirectRouteSetup : public IRouteSetup {
public:
    bool OpenRoute(TStancDescription&) override { return true; }
    void CloseRoute() override {}
};
