// The host's side of its lines: opening and closing the port, sending
// packets and receipts on the line the port type chooses, the shared receive
// path of the byte lines, the device-online marker and the modem carrier
// watchdog.
#include "LinkHost.h"

#include "HostTrace.h"
#include "LineBytes.h"
#include "SerialTransport.h"

#include <algorithm>

namespace {

bool SameAddress(const TNetConnectData& a, const TNetConnectData& b) {
    return a.IPAddress == b.IPAddress && a.IPPort == b.IPPort;
}

TLinkPacket ReceivedPacket(const QByteArray& chunk) {
    TLinkPacket packet;
    packet.Kind = lpkReceived;
    packet.Last = 1;
    packet.Count = static_cast<int32_t>(chunk.size());
    std::copy(chunk.cbegin(), chunk.cend(), packet.Bytes.begin());
    return packet;
}

}  // namespace

void TLinkHost::SetSerialPort(std::unique_ptr<ISerialPort> port) { serial_->SetPort(std::move(port)); }

ILinkTransport& TLinkHost::Transport() const {
    const auto found = transports_.find(ports_.PortType);
    return found == transports_.end() ? *noLine_ : *found->second;
}

TTransportAbilities TLinkHost::LineAbilities() const { return Transport().Abilities(); }

bool TLinkHost::OpenPort() {
    lineTarget_ = requestTarget_.value_or(ports_.Net);
    ui_.SetPortText(QString());
    ui_.SetReadyIndicatorVisible(false);
    QString statusText;
    if (!Transport().Open(statusText))
        return false;
    ui_.SetPortText(statusText);
    return true;
}

void TLinkHost::ClosePort() {
    for (const auto& [portType, line] : transports_)
        line->Close();
    noLine_->Close();
    ++lineGeneration_;
    ui_.SetPortText(QString());
}

void TLinkHost::LineDropped() { ++lineGeneration_; }

void TLinkHost::AimLineAt(const TStancDescription& station) {
    if (!LineAbilities().FollowsStationAddress)
        return;
    const TNetConnectData target = StationAddress(station.Id);
    if (PortOpen() && !SameAddress(target, lineTarget_)) {
        qCDebug(lcHost) << "connection to" << lineTarget_.IPAddress << lineTarget_.IPPort << "closed: station"
                        << station.Id << "is at" << target.IPAddress << target.IPPort;
        ClosePort();
    }
    requestTarget_ = target;
}

// The loaded station's address is the one the port settings hold, which the
// operator may have typed there; every other station's is looked up.
TNetConnectData TLinkHost::StationAddress(int32_t stationId) {
    if (ports_.Net.StancId == stationId)
        return ports_.Net;
    return routeSetup_->StationAddress(stationId).value_or(ports_.Net);
}

bool TLinkHost::PortReady(const char* sending) {
    if (PortOpen() || OpenPort())
        return true;
    qCDebug(lcHost) << sending << "refused: the port did not open";
    return false;
}

bool TLinkHost::TransmitPacket(TLinkPacket& packet) { return PortReady("packet") && Transport().SendPacket(packet); }

bool TLinkHost::TransmitTicket(const TLinkPacket* packet) {
    if (ports_.ReceiptsOff)
        return true;
    // A receipt belongs to the line its frame came on. Once that line is
    // gone it is worth no new one: a far end sending noise would otherwise
    // have the program connect (and show a refusal) for every frame end.
    if (!PortOpen()) {
        qCDebug(lcHost) << "receipt dropped: the line its frame came on is closed";
        return false;
    }
    TLinkPacket receipt;
    receipt.Kind = lpkReceipt;
    receipt.Count = 1;
    receipt.Bytes[0] = line::kReceipt;
    if (packet) {
        receipt.Route = packet->Route;
        receipt.RequestNo = packet->RequestNo;
        receipt.PacketNo = packet->PacketNo;
    }
    return Transport().SendReceipt(receipt);
}

void TLinkHost::BlockReceived(TByteLineTransport& line, const QByteArray& block) {
    ui_.LogRawBlock(QStringLiteral("RX"), block);
    if (OnlineMarkerIn(block)) {
        // The controller announced itself; what came with the marker belongs
        // to no exchange.
        qCDebug(lcHost) << "received block of" << block.size() << "bytes dropped: it holds the online marker";
        AnswerOnlineMarker(line);
        return;
    }
    const bool watchDialUp = line.Abilities().CarriesDialUp();
    const uint64_t generation = lineGeneration_;
    for (qsizetype offset = 0; offset < block.size(); offset += kMaxReceivedChunk) {
        if (generation != lineGeneration_) {
            qCDebug(lcHost) << "received bytes dropped from offset" << offset << "of" << block.size()
                            << ": the line they came on is gone";
            return;
        }
        const TLinkPacket packet = ReceivedPacket(block.mid(offset, kMaxReceivedChunk));
        if (watchDialUp && LineBrokenBy(packet)) {
            qCDebug(lcHost) << "received bytes dropped from offset" << offset << "of" << block.size()
                            << ": the telephone line broke";
            return;
        }
        DeliverReceived(packet);
    }
}

TRecordFate TLinkHost::RecordReceived(const TLinkPacket& packet) {
    if (LineBrokenBy(packet))
        return TRecordFate::LineBroken;
    if (!receiver_)
        return TRecordFate::NoReceiver;
    // The receiver may replace itself while it runs.
    const TPacketReceiver receiver = receiver_;
    receiver(packet);
    return TRecordFate::Delivered;
}

bool TLinkHost::OnlineMarkerIn(const QByteArray& block) {
    for (const char byte : block)
        if (onlineMarker_.Push(static_cast<uint8_t>(byte)))
            return true;
    return false;
}

void TLinkHost::AnswerOnlineMarker(TByteLineTransport& line) {
    line.WriteBytes(TOnlineMarkerWindow::Answer());
    ui_.SetReadyIndicator(true);
    env_.Sleep(kOnlinePauseMs);
    ui_.ShowCountdownMessage(QStringLiteral("Устройство вышло на связь и вскоре будет готово к конфигурированию."),
                             QStringLiteral("Информация"), QStringLiteral("Продолжить"), 15);
}

bool TLinkHost::LineBrokenBy(const TLinkPacket& packet) {
    if (modemLineCheck_)
        modemLineCheck_(packet);
    TModemSettings& modem = state_.ModemSettings;
    if (modem.ModemState != msLineBroken)
        return false;
    AddLogLine(DateTimeToLogText(env_.Now()) + QStringLiteral(": Разрыв телефонного соединения"));
    state_.LinkAbort = true;
    state_.LineLost = true;
    modem.ModemState = msIdle;  // the next exchange dials again
    return true;
}

void TLinkHost::DeliverReceived(const TLinkPacket& packet) {
    if (receiver_) {
        // The receiver may replace itself while it runs.
        const TPacketReceiver receiver = receiver_;
        receiver(packet);
        return;
    }
    // Frames that arrive outside an exchange are still receipted.
    qCDebug(lcHost) << packet.Count << "received bytes outside an exchange: only their frame ends are receipted";
    for (int i = 0; i < packet.Count; ++i)
        if (packet.Bytes[i] == line::kEtx)
            TransmitTicket(nullptr);
}

void TLinkHost::OnClockTick() {
    ui_.SetClockText(TimeToLogText(env_.Now()));
    WatchCarrier();
}

void TLinkHost::WatchCarrier() {
    TModemSettings& modem = state_.ModemSettings;
    const bool plainModemConnected = modem.ModemState == msConnected && modem.Dgi == kNoDialOutDevice;
    if (!plainModemConnected || !modem.bCarrierDetect)
        return;
    const std::optional<bool> carrier = Transport().CarrierDetect();
    if (!carrier)
        return;  // a line without a carrier signal is not watched
    TTickClock& clock = env_.Clock();
    if (*carrier) {
        carrierDeadline_ = clock.Deadline(modem.CDTimeout);
        return;
    }
    if (!clock.DeadlinePassed(carrierDeadline_))
        return;
    AddLogLine(DateTimeToLogText(env_.Now()) +
               QStringLiteral(": Разрыв телефонного соединения (нет сигнала CarrierDetect)"));
    state_.LinkAbort = true;
    state_.LineLost = true;
    modem.ModemState = msIdle;
}
