// Route set-up before every exchange: looks the station's chosen route up in
// "Path.db" and its number and type in "Stanc.db" (afresh on every call),
// completes the station record and decides whether the station is reached
// directly or through a dial-up line, which it reuses while it stays
// connected to the same number through the same dial-out route. A station's
// network address comes from "NetParams.db", also afresh.
#pragma once

#include "core/ControllerLink.h"
#include "core/RouteSetup.h"

#include <QString>

#include <cstdint>

// The route word of a route text: the characters 1-9 and A-Z kept (upper
// case), padded with "A" to four, read as hexadecimal; 0 when that fails
// ("1G"). The caller keeps the low 16 bits.
int ParseRouteText(const QString& text);

// The dial and hang-up procedures of the line, chosen by the transport and
// the dial-out route. Dial leaves ModemState at msConnected when the line
// came up.
class ILineDialer {
public:
    virtual ~ILineDialer() = default;
    virtual void Dial() = 0;
    virtual void HangUp() = 0;
};

class TChanelsObject : public IRouteSetup {
public:
    // Without a dialer no dial-up line ever connects, so a dial-up route
    // fails like any route that cannot be set up.
    explicit TChanelsObject(IControllerLink& link, ILineDialer* dialer = nullptr);

    bool OpenRoute(TStancDescription& station) override;
    void CloseRoute() override { HangUp(); }
    std::optional<TNetConnectData> StationAddress(int32_t stationId) override;

    void SetDialer(ILineDialer* dialer) { dialer_ = dialer; }
    void Dial();
    void HangUp();

    int32_t DialSerial = 100;     // serial number of the dial requests through the virtual port
    bool TicketReceived = false;  // the dial-out device's receipt byte arrived
    bool Redialing = false;       // Dial is hanging up a line to dial another number
    QString LineTelefon;          // number of the connected line
    uint16_t LineDgi = 0;         // dial-out route of the connected line

private:
    static constexpr int kFirstDialUpKind = 10;

    bool BuildRoute(const QString& folder, TStancDescription& station);
    // Hangs the connected line up with the procedure of its own dial-out
    // route, whatever route the settings hold now.
    void HangUpConnectedLine();

    IControllerLink& link_;
    ILineDialer* dialer_;
};
