/*
 * Prepares the route before an exchange. OpenRoute and StationAddress read the tables afresh on
 * each call and turn any read exception into "no route" or an address without IP fields.
 * BuildRoute fills the station record and modem settings from the chosen route, then hangs up,
 * keeps or dials the line. LineTelefon and LineDgi record the connected line, so a later call to
 * the same number through the same route reuses it. Dial and HangUp pass the work to the optional
 * dialer, then reset the modem state, receiver, status text and abort flag.
 */
#include "Chanels.h"

#include "DialReplies.h"
#include "StationTables.h"
#include "core/LinkEnvironment.h"
#include "core/LinkTrace.h"

#include <exception>

int ParseRouteText(const QString& text) {
    QString digits;
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            u = static_cast<char16_t>(u - u'a' + u'A');
        if ((u >= u'1' && u <= u'9') || (u >= u'A' && u <= u'Z'))
            digits += QChar(u);
    }
    // Short texts are padded before reading: "12" becomes "12AA", which is 0x12AA = 4778, and "1b"
    // becomes "1BAA" = 7082.
    while (digits.size() < 4)
        digits += QLatin1Char('A');
    bool ok = false;
    // More than eight kept characters cannot fit 32 bits and give 0. Letters past F make toUInt
    // fail and also give 0.
    const uint32_t value = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
    return ok ? static_cast<int>(value) : 0;
}

TChanelsObject::TChanelsObject(IControllerLink& link, ILineDialer* dialer) : link_(link), dialer_(dialer) {}

bool TChanelsObject::OpenRoute(TStancDescription& station) {
    TPathCollection paths;
    link_.GetPathCollection(paths);
    try {
        return BuildRoute(paths.ConfigDB, station);
    } catch (const std::exception& error) {
        // A missing table or field, a damaged file: no route, no message here.
        qCDebug(lcDeskLink) << "no route to station" << station.Id << "- the tables cannot be read:" << error.what();
        return false;
    }
}

// Always returns an address with StancId set. The IP fields stay at their defaults when the row is
// missing or the table throws.
std::optional<TNetConnectData> TChanelsObject::StationAddress(int32_t stationId) {
    TPathCollection paths;
    link_.GetPathCollection(paths);
    TNetConnectData address;
    address.StancId = stationId;
    try {
        if (const auto row = FindNetParams(paths.ConfigDB, stationId)) {
            address.IPAddress = row->IPAddress;
            address.IPPort = row->IPPort;
        } else {
            qCDebug(lcDeskLink) << "station" << stationId << "has no network address in NetParams.db";
        }
    } catch (const std::exception& error) {
        qCDebug(lcDeskLink) << "no network address for station" << stationId
                            << "- the table cannot be read:" << error.what();
    }
    return address;
}

bool TChanelsObject::BuildRoute(const QString& folder, TStancDescription& station) {
    TModemSettings& modem = *link_.GetModemSettings();
    auto route = FindChosenRoute(folder, station.Id);
    if (!route) {
        qCDebug(lcDeskLink) << "no route to station" << station.Id << "- none chosen in Path.db";
        return false;
    }
    // The number and the extra command go on the line inside commands and
    // records: one that could add a command or break a record is refused
    // before anything changes or is sent.
    if (route->Num >= kFirstDialUpKind) {
        if (const auto refusal = RefusedDialText(route->Telefon, route->InitStr)) {
            qCDebug(lcDeskLink) << "no route to station" << station.Id << "- its number or modem command is unsafe";
            link_.AddLogLine(DateTimeToLogText(QDateTime::currentDateTime()) + *refusal);
            return false;
        }
    }
    // From here on the station and modem settings are already changed, even if the Stanc.db lookup
    // below fails.
    station.Address = static_cast<uint16_t>(ParseRouteText(route->Path));
    modem.Telefon = route->Telefon;
    modem.Dgi = static_cast<uint16_t>(ParseRouteText(route->DGI));
    modem.InitStr = route->InitStr;
    // A station that has left the table cannot be served with another
    // station's number and type.
    auto row = FindStationRow(folder, station.Id);
    if (!row) {
        qCDebug(lcDeskLink) << "no route to station" << station.Id << "- it is no longer in Stanc.db";
        return false;
    }
    station.Num = row->Num;
    station.Typ = row->Typ;

    // A direct route needs no line, so a dial-up line left connected from an earlier station is
    // hung up.
    if (route->Num < kFirstDialUpKind) {
        if (modem.ModemState == msConnected)
            HangUpConnectedLine();
        return true;
    }
    // The line is reused only when both the number and the dial-out route match the ones it was
    // dialled with.
    if (modem.ModemState == msConnected && LineTelefon == modem.Telefon && LineDgi == modem.Dgi)
        return true;
    Dial();
    if (modem.ModemState != msConnected) {
        qCDebug(lcDeskLink) << "no route to station" << station.Id << "- the dial-up did not connect";
        return false;
    }
    // These are recorded only after a successful connect, for the reuse check above.
    LineTelefon = modem.Telefon;
    LineDgi = modem.Dgi;
    return true;
}

void TChanelsObject::HangUpConnectedLine() {
    TModemSettings& modem = *link_.GetModemSettings();
    const uint16_t routeDgi = modem.Dgi;
    // HangUp's dialer reads modem.Dgi, so the connected line's route is swapped in for the call
    // and the current route is put back afterwards.
    modem.Dgi = LineDgi;
    HangUp();
    modem.Dgi = routeDgi;
}

void TChanelsObject::Dial() {
    TModemSettings& modem = *link_.GetModemSettings();
    if (modem.ModemState == msConnected) {
        Redialing = true;
        HangUpConnectedLine();
    }
    // Clears any earlier abort so it cannot end the new dial at once.
    link_.SetAbort(false);
    if (dialer_)
        dialer_->Dial();
    // Any state other than connected after the dial is reset to idle.
    if (modem.ModemState != msConnected)
        modem.ModemState = msIdle;
    link_.SetReceiver({});
    link_.SetStatusText(QString());
    link_.SetAbort(false);
    Redialing = false;
    modem.ModemReply.clear();
    modem.ModemLine.clear();
}

void TChanelsObject::HangUp() {
    TModemSettings& modem = *link_.GetModemSettings();
    if (dialer_)
        dialer_->HangUp();
    modem.ModemReply.clear();
    modem.ModemLine.clear();
    modem.ModemState = msIdle;
    link_.SetReceiver({});
    link_.SetStatusText(QString());
    link_.SetAbort(false);
}
