/*
 * Runs the virtual port over the tubelink pipe channels. TPipePacket lays out one fixed-size
 * record: two little-endian header words, the link packet's wire form and a tail. TVirtualPort
 * opens a named channel as server or client, reconnects a client that lost or never reached its
 * server, cuts each received message into records for the packet handler, and writes records out.
 * The library calls back through static functions that get the port as their object pointer. Any
 * handler may destroy the port, so callbacks keep a copy of alive_ and stop touching members once
 * the destructor has cleared it.
 */
#include "VirtualPort.h"

#include "HostTrace.h"

#include "tubelink.h"

#include <cstring>

namespace {

// Least significant byte first: 0x01020304 becomes 04 03 02 01.
void PutLe32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

// Header words sit at 0 and 4, the packet from 8, and the tail right after the packet.
constexpr size_t kPacketOffset = 8;
constexpr size_t kTailOffset = kPacketOffset + TLinkPacket::kWireSize;

}  // namespace

TPipePacket::Wire TPipePacket::Serialize() const {
    Wire wire{};
    PutLe32(&wire[0], Header1);
    PutLe32(&wire[4], Header2);
    const TLinkPacket::Wire packet = Packet.Serialize();
    std::memcpy(&wire[kPacketOffset], packet.data(), packet.size());
    std::memcpy(&wire[kTailOffset], Tail.data(), Tail.size());
    return wire;
}

// Only the first kWireSize bytes are read. A short buffer, or a packet TLinkPacket::Parse rejects,
// yields nothing.
std::optional<TPipePacket> TPipePacket::Parse(const uint8_t* wire, size_t size) {
    if (size < kWireSize)
        return std::nullopt;
    const auto packet = TLinkPacket::Parse(wire + kPacketOffset, TLinkPacket::kWireSize);
    if (!packet)
        return std::nullopt;
    TPipePacket record;
    record.Header1 = GetLe32(&wire[0]);
    record.Header2 = GetLe32(&wire[4]);
    record.Packet = *packet;
    std::memcpy(record.Tail.data(), wire + kTailOffset, kTailSize);
    return record;
}

// Examples: "-devpool3" gives 3 and "/DevPool12" gives 12. Both "devpool" and "-devpoolx" give 0
// and end the search. Only one leading sign is stripped, so "--devpool3" is skipped.
int DevicePoolNumber(const QStringList& arguments) {
    static const QString kWord = QStringLiteral("devpool");
    for (const QString& argument : arguments) {
        QStringView text(argument);
        if (text.startsWith(u'-') || text.startsWith(u'/') || text.startsWith(u'\\'))
            text = text.mid(1);
        if (!text.startsWith(kWord, Qt::CaseInsensitive))
            continue;
        bool number = false;
        const int pool = text.mid(kWord.size()).toInt(&number, 10);
        return number ? pool : 0;  // the first match ends the search, number or not
    }
    return 0;
}

// Example: port 1 with pool 0 gives "PipeVirtualPort1m", and with pool 3 gives
// "PipeVirtualPort1m3p".
QString VirtualPortPipeName(int portNumber, int poolNumber) {
    const QString pool = poolNumber == 0 ? QString() : QStringLiteral("%1p").arg(poolNumber);
    return QStringLiteral("PipeVirtualPort%1m%2").arg(portNumber).arg(pool);
}

TVirtualPort::TVirtualPort(TRole role, int portNumber, int poolNumber)
    : role_(role), portNumber_(portNumber), poolNumber_(poolNumber) {
    // Single-shot: each failed attempt restarts it, so retries come every kReconnectMs while the
    // port stays active.
    reconnect_.setSingleShot(true);
    reconnect_.setInterval(kReconnectMs);
    QObject::connect(&reconnect_, &QTimer::timeout, [this] {
        if (active_)
            Reconnect();
    });
}

TVirtualPort::~TVirtualPort() {
    *alive_ = false;
    SetActive(false);
}

QString TVirtualPort::PipeName() const { return VirtualPortPipeName(portNumber_, poolNumber_); }

// Returns whether the port is active. Here only -1 counts as failure, so a client whose connect
// runs in the background is active before OnConnectResult sets connected_.
bool TVirtualPort::SetActive(bool active) {
    if (!active) {
        active_ = false;
        reconnect_.stop();
        if (handle_ > 0)
            ClosePipeChannel(handle_);
        handle_ = 0;
        connected_ = false;
        return active_;
    }
    if (active_)
        return active_;
    const int32_t handle = OpenChannel();
    active_ = handle != -1;
    handle_ = active_ ? handle : 0;
    return active_;
}

// PipeName points into name, which lives until the create or connect call returns. The server
// listens with callbacks for clients coming and leaving; the client is given connect-result and
// disconnect callbacks.
int32_t TVirtualPort::OpenChannel() {
    const QByteArray name = PipeName().toUtf8();
    TPipeChannelParams params{};
    params.PipeName = name.constData();
    params.User = this;
    params.ReadMethod = {&TVirtualPort::OnRead, this};
    if (role_ == TRole::Server) {
        params.BufSize = kBufferSize;
        params.ClientConnectedMethod = {&TVirtualPort::OnClientCame, this};
        params.ClientLeftMethod = {&TVirtualPort::OnClientLeft, this};
        params.CloseOnDisconnect = 0;  // listen for the next client
        return CreatePipeChannelEx(params);
    }
    params.ServerName = ".";
    // With a connect callback the connect runs in the background.
    params.ConnectResultMethod = {&TVirtualPort::OnConnectResult, this};
    params.DisconnectedMethod = {&TVirtualPort::OnServerGone, this};
    return ConnectToPipeChannelEx(params, nullptr);
}

// A handle of 0 or -1 leaves handle_ at 0 and restarts the timer. A valid one leaves the outcome
// to OnConnectResult.
void TVirtualPort::Reconnect() {
    // The old channel has gone or goes now, with whatever it still had queued.
    if (handle_ > 0)
        ClosePipeChannel(handle_);
    const int32_t handle = OpenChannel();
    handle_ = handle > 0 ? handle : 0;
    if (handle <= 0)
        reconnect_.start();  // the name is not even valid now: keep trying while active
}

// The status handler may destroy the port; callers that go on afterwards check alive_ first.
void TVirtualPort::Report(TVirtualPortStatus status) {
    qCDebug(lcHost) << "virtual port" << PipeName() << "status" << int(status);
    if (statusHandler_)
        statusHandler_(status);
}

// connections_ counts every client arrival or successful connect over the port's life; a client
// leaving does not lower it.
void TVirtualPort::OnClientCame(void* object, void*) {
    auto* port = static_cast<TVirtualPort*>(object);
    port->connected_ = true;
    ++port->connections_;
    port->Report(TVirtualPortStatus::ClientCame);
}

void TVirtualPort::OnClientLeft(void* object, void*) {
    auto* port = static_cast<TVirtualPort*>(object);
    port->connected_ = false;
    port->Report(TVirtualPortStatus::ClientLeft);
}

// On failure while active, handle_ is zeroed without ClosePipeChannel, because the channel closed
// itself, and the retry timer starts. While inactive, only connected_ changes.
void TVirtualPort::OnConnectResult(void* object, void*, int32_t, int32_t connected) {
    auto* port = static_cast<TVirtualPort*>(object);
    port->connected_ = connected != 0;
    if (port->connected_) {
        ++port->connections_;
        port->Report(TVirtualPortStatus::Connected);
    } else if (port->active_) {
        port->handle_ = 0;  // the failed channel has closed itself
        port->Report(TVirtualPortStatus::ConnectFailed);
        port->reconnect_.start();
    }
}

// alive_ is copied before Report because the status handler may destroy the port. The reconnect
// then runs at once, without the timer's delay.
void TVirtualPort::OnServerGone(void* object, void*) {
    auto* port = static_cast<TVirtualPort*>(object);
    port->connected_ = false;
    const std::shared_ptr<bool> alive = port->alive_;
    port->Report(TVirtualPortStatus::ServerLost);
    if (!*alive)
        return;
    if (port->handle_ > 0)
        ClosePipeChannel(port->handle_);
    port->handle_ = 0;
    if (port->active_)
        port->Reconnect();
}

void TVirtualPort::OnRead(void* object, void*, const void* buf, int32_t len) {
    static_cast<TVirtualPort*>(object)->Receive(static_cast<const uint8_t*>(buf), len);
}

// Example: a message two and a half records long gives two records to the handler, then
// RecordDropped for the half. Leftover bytes are not carried over to the next read.
void TVirtualPort::Receive(const uint8_t* data, int32_t len) {
    const std::shared_ptr<bool> alive = alive_;
    const auto size = static_cast<size_t>(len);
    size_t offset = 0;
    for (; size - offset >= TPipePacket::kWireSize; offset += TPipePacket::kWireSize) {
        std::optional<TPipePacket> record = TPipePacket::Parse(data + offset, TPipePacket::kWireSize);
        if (!record) {
            // A Count beyond the packet's bytes would have the receiver read
            // past them: the record goes, the rest of the message is read on.
            Report(TVirtualPortStatus::RecordDropped);
            if (!*alive)
                return;
            continue;
        }
        // The received tail rides back on the next outgoing record, whether that is a receipt echo
        // or a SendPacket.
        outgoing_.Tail = record->Tail;
        bool answer = false;
        if (packetHandler_)
            packetHandler_(record->Packet, answer);
        // The handler may have closed the port (a wait inside it serves
        // events): nothing of it may be touched then.
        if (!*alive)
            return;
        if (answer) {
            // The receipt echo repeats the record last sent, marked as a
            // receipt (who gets one: VirtualPortReceipts).
            outgoing_.Packet.Kind = lpkReceipt;
            WriteOutgoing();
            if (!*alive)
                return;
        }
    }
    if (offset < size)
        Report(TVirtualPortStatus::RecordDropped);
}

// outgoing_ keeps the packet, so a later receipt echo repeats it.
bool TVirtualPort::SendPacket(const TLinkPacket& packet) {
    outgoing_.Packet = packet;
    return WriteOutgoing();
}

// False when the port is inactive, unconnected or without a handle, or on a short write. The sent
// handler hears only of full writes.
bool TVirtualPort::WriteOutgoing() {
    if (!active_ || !connected_ || handle_ <= 0)
        return false;
    const TPipePacket::Wire wire = outgoing_.Serialize();
    const int32_t size = static_cast<int32_t>(wire.size());
    if (PipeWrite(handle_, wire.data(), size) != size)
        return false;
    if (sentHandler_)
        sentHandler_(outgoing_.Packet);
    return true;
}
