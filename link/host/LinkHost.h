// The link host: the program's IControllerLink. It owns the link's shared
// state and one transport per port type (LinkTransport.h), uses the one the
// port type chooses, runs OpenChannel with its retries, turns received bytes
// into packets for the protocol's receiver, answers the device-online marker
// and watches a modem's carrier. The window that owns it supplies the
// visible side through ILinkHostUi.
#pragma once

#include "LinkHostUi.h"
#include "LinkState.h"
#include "LinkTransport.h"
#include "OnlineMarker.h"
#include "PortSettings.h"
#include "SerialPort.h"

#include "core/ControllerLink.h"
#include "core/LinkEnvironment.h"
#include "core/RouteSetup.h"

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class TSimpleProtocolObject;
class TSerialTransport;

class TLinkHost : public IControllerLink, private ILinkTransportHost {
public:
    // One exchange of the protocol for OpenChannel.
    using TExchangeStep = std::function<void(const TStancDescription&, const TSimpleOrbelineQuery&, TDataReceiv&)>;
    // Looks at every received serial packet for modem replies; sets
    // ModemState to msLineBroken when the line is gone.
    using TModemLineCheck = std::function<void(const TLinkPacket&)>;

    static constexpr int kMaxReceivedChunk = 255;
    static constexpr int kClockIntervalMs = 1000;
    static constexpr int kOnlinePauseMs = 1000;

    TLinkHost(ILinkHostUi& ui, ILinkEnvironment& environment);
    ~TLinkHost() override;

    // IControllerLink
    TSelectedState* GetSelectedState() override;
    bool GetBusy() override;
    void SetBusy(bool value) override;
    void SetStatusText(const QString& text) override;
    void AddLogLine(const QString& text) override;
    void GetErrorText(uint16_t code, QString& text) override;
    void SetProgress(int percent) override;
    bool GetAbort() override;
    void SetAbort(bool value) override;
    bool GetClosing() override;
    void GetTimeouts(TProtocolSettings& settings) override;
    TDevicePassword* GetPasswordPtr() override;
    int OpenChannel(const TStancDescription& station, const TSimpleOrbelineQuery& query, TDataReceiv& answer) override;
    bool AskPassword(bool force) override;
    void GetPathCollection(TPathCollection& paths) override;
    void SetHostEnabled(bool value) override;
    TDialUp GetDialUp() override;
    TModemSettings* GetModemSettings() override;
    void SetReceiver(TPacketReceiver receiver) override;
    bool TransmitPacket(TLinkPacket& packet) override;
    bool TransmitTicket(const TLinkPacket* packet) override;

    // The shared state and the transport settings; the owner fills them from
    // its settings file. Change the port settings with the port closed.
    TLinkState& State() { return state_; }
    TPortSettings& PortSettings() { return ports_; }

    // The protocol engine over this host. The host creates one at
    // construction; CreateProtocolObject puts a fresh one in its place
    // (never while a request runs).
    TSimpleProtocolObject& ProtocolObject() { return *protocol_; }
    TSimpleProtocolObject& CreateProtocolObject();
    // Replaces the protocol's exchange in OpenChannel (tests script exchanges
    // with it; a scripted one never times out); an empty step restores the
    // protocol.
    void SetExchangeStep(TExchangeStep step);

    // The route set-up used before every exchange; nullptr restores the
    // direct route. The host does not own it.
    void SetRouteSetup(IRouteSetup* routeSetup);
    void SetModemLineCheck(TModemLineCheck check) { modemLineCheck_ = std::move(check); }
    void SetSerialPort(std::unique_ptr<ISerialPort> port);

    // What the line of the current port type can do; the defaults (nothing)
    // for a port type without a line.
    TTransportAbilities LineAbilities() const;
    // The line of the current port type; a port type without one has the
    // no-line transport (NoLineTransport.h).
    ILinkTransport& Transport() const;

    // Opens the line of the port type; a port type without a line opens with
    // an empty status text, and its sends fail. The owner opens a line that
    // opens at start; every send opens a closed port itself. A line that
    // follows the station's address connects to the station of the running
    // request, outside a request to the loaded station (PortSettings().Net).
    bool OpenPort();
    // Closes every line. Also the menu command "Освободить порт".
    void ClosePort();
    // The line of the port type is open (ILinkTransport::IsOpen).
    bool PortOpen() const { return Transport().IsOpen(); }

    // Menu "Положить трубку": hangs up the current line.
    void HangUp();

    // The 1000 ms tick: the status-bar clock and the modem carrier watchdog.
    void OnClockTick();

private:
    // Device-window commands and request buttons: off while a request runs.
    void EnableRequestCommands(bool enabled);
    int RunExchanges(const TStancDescription& station, const TSimpleOrbelineQuery& query, TDataReceiv& answer);
    void ReportTimeout(const TStancDescription& station, int attempts);

    // The port is open, opened first when it was closed.
    bool PortReady(const char* sending);
    // A line that follows the station's address goes to the address of the
    // station the request carries; a connection open to another address is
    // closed, and the next send connects anew.
    void AimLineAt(const TStancDescription& station);
    TNetConnectData StationAddress(int32_t stationId);

    // ILinkTransportHost
    ILinkHostUi& Ui() override { return ui_; }
    ILinkEnvironment& Environment() override { return env_; }
    const TLinkState& LinkState() const override { return state_; }
    void BlockReceived(TByteLineTransport& line, const QByteArray& block) override;
    TRecordFate RecordReceived(const TLinkPacket& packet) override;
    void LineDropped() override;

    bool OnlineMarkerIn(const QByteArray& block);
    void AnswerOnlineMarker(TByteLineTransport& line);
    bool LineBrokenBy(const TLinkPacket& packet);
    void DeliverReceived(const TLinkPacket& packet);
    void WatchCarrier();

    ILinkHostUi& ui_;
    ILinkEnvironment& env_;
    TLinkState state_;
    TPortSettings ports_;

    // Where a line that follows the station's address connects, set at
    // every open: so, while it is open, the address of its connection.
    TNetConnectData lineTarget_;
    std::optional<TNetConnectData> requestTarget_;  // the running request's station's

    TDirectRouteSetup directRoute_;
    IRouteSetup* routeSetup_ = &directRoute_;
    std::unique_ptr<TSimpleProtocolObject> protocol_;
    TExchangeStep exchangeStep_;
    QString exchangeTimeout_;  // the time-out that ended the last exchange, if one did
    bool runningStopCommand_ = false;
    bool settingUpRoute_ = false;  // OpenRoute runs (and may be dialling)

    TPacketReceiver receiver_;
    TModemLineCheck modemLineCheck_;
    TOnlineMarkerWindow onlineMarker_;
    double carrierDeadline_ = 0;  // starts passed: a missing carrier drops the line at the first tick
    // Moves on whenever the line goes (closed, or dropped by its far end):
    // bytes read from it before are left with it.
    uint64_t lineGeneration_ = 0;

    QTimer clockTimer_;
    TSerialTransport* serial_ = nullptr;  // also in transports_
    // The lines by port type, and the one of every other port type; the
    // last members, so that they go first and report nothing to a host half
    // gone.
    std::map<TPortType, std::unique_ptr<ILinkTransport>> transports_;
    std::unique_ptr<ILinkTransport> noLine_;
};
