#include "VirtualPortTransport.h"

#include "HostTrace.h"
#include "LineBytes.h"

TVirtualPortReceipts VirtualPortReceipts(TVirtualPort::TRole role) {
    TVirtualPortReceipts receipts;
    if (role == TVirtualPort::TRole::Server) {
        receipts.Awaited = TReceiptWait::OneLongWait;
    } else {
        receipts.SendsReceipts = true;
        receipts.EchoesUnclaimedData = true;
    }
    return receipts;
}

TVirtualPortTransport::TVirtualPortTransport(ILinkTransportHost& host, const TVirtualPortSettings& settings,
                                             TVirtualPort::TRole role)
    : host_(host), settings_(settings), role_(role), receipts_(VirtualPortReceipts(role)) {}

TVirtualPortTransport::~TVirtualPortTransport() = default;

bool TVirtualPortTransport::Open(QString& statusText) {
    port_ = std::make_unique<TVirtualPort>(role_, settings_.PortNumber, settings_.PoolNumber);
    ++generation_;
    port_->SetPacketHandler([this](TLinkPacket& packet, bool& answer) { Received(packet, answer); });
    port_->SetStatusHandler([this](TVirtualPortStatus status) { OnStatus(status); });
    port_->SetSentHandler([this](const TLinkPacket& packet) { host_.Ui().LogPacket(packet, TPacketDirection::Sent); });
    // A pipe that cannot be opened yet is no failure: sends wait for the peer.
    if (!port_->SetActive(true))
        qCDebug(lcHost) << "virtual port" << port_->PipeName() << "not active: its pipe could not be opened";
    statusText = QStringLiteral("Виртуальный №%1").arg(settings_.PortNumber);
    return true;
}

void TVirtualPortTransport::Close() {
    port_.reset();
    ++generation_;
}

TTransportAbilities TVirtualPortTransport::Abilities() const {
    TTransportAbilities abilities;
    abilities.AwaitedReceipts = receipts_.Awaited;
    abilities.DialUp = TDialUp::FarProgram;  // the program at the far end owns the modem and reports the line
    return abilities;
}

bool TVirtualPortTransport::SendPacket(TLinkPacket& packet) {
    if (packet.Kind == lpkRequest)
        packet.Kind = settings_.PacketKind;
    if (packet.Reserve == 0)
        packet.Reserve = settings_.Reserve;
    return SendRecord(packet);
}

bool TVirtualPortTransport::SendReceipt(const TLinkPacket& receipt) {
    if (!receipts_.SendsReceipts)
        return true;
    TLinkPacket record = receipt;
    record.Last = 1;
    record.Reserve = settings_.Reserve;
    return SendRecord(record);
}

bool TVirtualPortTransport::SendRecord(const TLinkPacket& record) {
    if (!port_ || (!port_->Connected() && !WaitForPeer()))
        return false;
    if (port_->SendPacket(record))
        return true;
    // A peer that left a moment ago counts as connected until its notice has
    // been served; the failed write tells first. Its next connection is
    // waited for as that of a peer that was not there.
    if (!WaitForPeer(port_->Connections()))
        return false;
    return port_->SendPacket(record);
}

bool TVirtualPortTransport::WaitForPeer(std::optional<uint64_t> connectionsSeen) {
    ILinkEnvironment& env = host_.Environment();
    TTickClock& clock = env.Clock();
    const double deadline = clock.Deadline(kPeerWaitMs);
    const uint64_t generation = generation_;
    for (;;) {
        // Events served here may close the port or put another in its place.
        if (generation != generation_ || !port_) {
            qCDebug(lcHost) << "send refused: the virtual port was closed while the send waited";
            return false;
        }
        if (port_->Connected() && (!connectionsSeen || port_->Connections() > *connectionsSeen))
            return true;
        if (env.Terminating() || host_.LinkState().LinkAbort) {
            qCDebug(lcHost) << "send refused: the wait for the virtual port's peer was cut short";
            return false;
        }
        if (clock.DeadlinePassed(deadline)) {
            qCDebug(lcHost) << "send refused: no peer on" << port_->PipeName() << "within" << kPeerWaitMs << "ms";
            return false;
        }
        // The peer's connect arrives as an event and ends the turn at once.
        env.WaitForEvents(1);
    }
}

void TVirtualPortTransport::Received(TLinkPacket& packet, bool& answer) {
    host_.Ui().LogPacket(packet, TPacketDirection::Received);
    const bool data = packet.Kind == lpkReceived2 || packet.Kind == lpkReceived;
    if (packet.Kind == lpkReceipt) {
        // The receiver reads a receipt as the byte it stands for.
        packet.Count = 1;
        packet.Bytes[0] = line::kReceipt;
    } else if (data && packet.Count > 9 && packet.Bytes[0] == line::kStx) {
        // The far end may have garbled the frame's route bytes; the record
        // carries the route, high byte first on the line. A record that does
        // not begin a frame keeps its bytes.
        packet.Bytes[1] = static_cast<uint8_t>(packet.Route >> 8);
        packet.Bytes[2] = static_cast<uint8_t>(packet.Route);
    }
    const TRecordFate fate = host_.RecordReceived(packet);
    answer = receipts_.EchoesUnclaimedData && data && fate == TRecordFate::NoReceiver;
}

void TVirtualPortTransport::OnStatus(TVirtualPortStatus status) {
    if (status == TVirtualPortStatus::RecordDropped)
        host_.AddLogLine(DateTimeToLogText(host_.Environment().Now()) +
                         QStringLiteral(": Виртуальный порт: отброшена неполная или повреждённая запись"));
}
