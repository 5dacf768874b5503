/*
 * Carries link packets through the COM-server client library. Sends become length-prefixed blocks.
 * Blocks the library calls back with are checked, queued onto the transport's thread through
 * TInbox, and cut into received records for the host. Connect registers the client, the callbacks
 * and a fresh session, then waits with the main window disabled until the server is ready. Each
 * send first subscribes its answer route, and Disconnect releases every subscription. A kReconnect
 * answer causes one reconnect and one resend.
 */
#include "ComServerTransport.h"

#include "HostTrace.h"

#include "FrameCodec.h"

#include <QObject>
#include <QtEndian>

#include <algorithm>
#include <atomic>

namespace {

const QString kClientName = QStringLiteral("Оперативный сбор Varn, Pell v2");

// The main window stays disabled while the server gets ready for us.
class THostDisabled {
public:
    // The destructor enables the window again, so every return from WaitUntilReady, the early ones
    // included, restores it.
    explicit THostDisabled(ILinkHostUi& ui) : ui_(ui) { ui_.SetHostEnabled(false); }
    ~THostDisabled() { ui_.SetHostEnabled(true); }
    THostDisabled(const THostDisabled&) = delete;
    THostDisabled& operator=(const THostDisabled&) = delete;

private:
    ILinkHostUi& ui_;
};

// Registered so the library has a message callback to call; every server message is dropped.
void IgnoreMessage(void*, int32_t, const char*) {}

}  // namespace

QByteArray ComServerSendBlock(const TLinkPacket& packet) {
    // For example, Count 3 gives a 10-byte block: the count word 03 00 00 00, three data bytes,
    // then request number, packet number and last flag.
    const int32_t count = std::clamp<int32_t>(packet.Count, 0, TLinkPacket::kBytesSize);
    QByteArray block(4, '\0');
    qToLittleEndian<int32_t>(count, block.data());
    block.append(reinterpret_cast<const char*>(packet.Bytes.data()), count);
    block.append(static_cast<char>(packet.RequestNo));
    block.append(static_cast<char>(packet.PacketNo));
    block.append(static_cast<char>(packet.Last));
    return block;
}

std::optional<QByteArray> ComServerBlockBytes(const uint8_t* block) {
    if (!block)
        return std::nullopt;
    const int32_t count = qFromLittleEndian<int32_t>(block);
    if (count < 0 || count > kMaxComServerBlock)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(block + 4), count);
}

std::vector<TLinkPacket> ComServerRecords(const QByteArray& bytes) {
    // A block that fits one record goes whole; a longer one goes on in
    // records of 255 bytes, as the byte lines cut theirs.
    const qsizetype step = bytes.size() <= qsizetype(TLinkPacket::kBytesSize) ? bytes.size() : 255;
    std::vector<TLinkPacket> records;
    for (qsizetype offset = 0; offset < bytes.size(); offset += step) {
        const QByteArray chunk = bytes.mid(offset, step);
        TLinkPacket& packet = records.emplace_back();
        packet.Kind = lpkReceived;
        packet.Last = 1;
        packet.Count = static_cast<int32_t>(chunk.size());
        std::copy(chunk.cbegin(), chunk.cend(), packet.Bytes.begin());
    }
    // An empty block still yields one received record with Count 0, so the host's receive path
    // runs once for it.
    if (records.empty()) {
        TLinkPacket& empty = records.emplace_back();
        empty.Kind = lpkReceived;
        empty.Last = 1;
    }
    return records;
}

// What the library calls back into: it lives as long as the transport, in
// the transport's thread. Blocks of a connection other than the open one
// (none open, or one opened since) are dropped.
class TComServerTransport::TInbox : public QObject {
public:
    explicit TInbox(TComServerTransport& owner) : owner_(owner) {}

    // Pre-increment makes each Open's number nonzero and new; 0 stands for no open connection.
    void Open() { session_.store(++sessions_); }
    void Close() { session_.store(0); }

    static void Packet(void* object, int32_t, const uint8_t* block) { static_cast<TInbox*>(object)->Take(block); }

private:
    void Take(const uint8_t* block) {
        // Read on the library's thread and carried into the queued call, which ties the block to
        // the session it arrived in.
        const uint64_t session = session_.load();
        if (session == 0) {
            qCDebug(lcHost) << "COM-server block dropped: the port is closed";
            return;
        }
        std::optional<QByteArray> bytes = ComServerBlockBytes(block);
        if (!bytes) {
            qCDebug(lcHost) << "COM-server block dropped: null or its count out of range";
            return;
        }
        // The bytes were copied into a QByteArray because the block is valid only during the
        // callback; delivery then runs on the inbox's thread.
        QMetaObject::invokeMethod(
            this,
            [this, session, data = std::move(*bytes)] {
                // A Close or a new Open between the callback and this run changes session_, so the
                // late block is dropped.
                if (session != session_.load()) {
                    qCDebug(lcHost) << "COM-server block dropped: it came for a connection closed since";
                    return;
                }
                owner_.Received(data);
            },
            Qt::QueuedConnection);
    }

    TComServerTransport& owner_;
    std::atomic<uint64_t> session_{0};
    uint64_t sessions_ = 0;  // changed on the owner's thread only
};

TComServerTransport::TComServerTransport(ILinkTransportHost& host, const TComServerSettings& settings)
    : host_(host), settings_(settings), inbox_(std::make_unique<TInbox>(*this)) {}

TComServerTransport::~TComServerTransport() { Close(); }

TTransportAbilities TComServerTransport::Abilities() const {
    TTransportAbilities abilities;
    abilities.AwaitedReceipts = TReceiptWait::None;
    abilities.DialUp = TDialUp::DialOutDevice;  // the server's port may lead to a dial-out device
    return abilities;
}

bool TComServerTransport::Open(QString& statusText) {
    open_ = false;
    QString error;
    if (!library_.Load(settings_.ClientLibrary, error)) {
        host_.Ui().ShowErrorMessage(QStringLiteral("Клиентская библиотека СОМ-сервера: %1").arg(error));
        return false;
    }
    if (!Connect())
        return false;
    // Port numbers are shown counted from 1: PortNumber 0 shows as "(1)".
    statusText = QStringLiteral("СОМ-сервер (%1)").arg(int(settings_.PortNumber) + 1);
    open_ = true;
    return true;
}

bool TComServerTransport::Connect() {
    library_.OpenComPorts(settings_.MachineName);
    library_.SetClientName(kClientName);
    // The session opens before the packet callback is registered, so a first block is not dropped
    // as arriving for a closed port.
    inbox_->Open();
    library_.SetPacketHandle(&TInbox::Packet, inbox_.get());
    library_.SetMessageHandle(&IgnoreMessage, inbox_.get());
    WaitUntilReady();
    // A shutdown during the wait closes the session first, so no queued block reaches the owner,
    // and then the ports.
    if (host_.Environment().Terminating()) {
        inbox_->Close();
        library_.CloseComPorts();
        return false;
    }
    // A server not ready yet still counts as open: sends fail until it is.
    connected_ = true;
    return true;
}

void TComServerTransport::WaitUntilReady() {
    THostDisabled disabled(host_.Ui());
    ILinkEnvironment& env = host_.Environment();
    TTickClock& clock = env.Clock();
    const double deadline = clock.Deadline(kReadyWaitMs);
    while (!library_.Client0IsReadyForUser()) {
        if (env.Terminating())
            return;
        if (clock.DeadlinePassed(deadline)) {
            qCDebug(lcHost) << "COM server not ready within" << kReadyWaitMs << "ms; the port counts as open";
            return;
        }
        env.WaitForEvents(1);
    }
}

void TComServerTransport::Close() {
    Disconnect();
    open_ = false;
}

void TComServerTransport::Disconnect() {
    // Calling it again does nothing, so Close after a failed reconnect or in the destructor stays
    // harmless.
    if (!connected_)
        return;
    inbox_->Close();
    ReleaseSubscriptions();
    library_.DeleteAllAbonents();
    // Set to -1 right after DeleteAllAbonents, without a separate DeleteAbonent for it.
    dialOutRoute_ = -1;
    library_.CloseComPorts();
    connected_ = false;
}

bool TComServerTransport::SendPacket(TLinkPacket& packet) {
    const QByteArray block = ComServerSendBlock(packet);
    // Only the data bytes are logged: the 4-byte count and the 3 trailing numbers are cut off
    // (size − 7).
    host_.Ui().LogRawBlock(QStringLiteral("TX"), block.mid(4, block.size() - 7));
    int32_t result = Send(packet, block);
    // One reconnect per send; a second kReconnect is negative and fails the send.
    if (result == kReconnect) {
        qCDebug(lcHost) << "COM server asked for a new connection";
        Disconnect();
        if (!Connect())
            return false;
        result = Send(packet, block);
    }
    if (result < 0) {
        qCDebug(lcHost) << "send failed: the COM server answered" << result;
        return false;
    }
    return true;
}

int32_t TComServerTransport::Send(const TLinkPacket& packet, const QByteArray& block) {
    if (!connected_)
        return TComServerLibrary::kMissing;
    // Subscribed first: the server drops what comes for a route nobody has
    // subscribed, and a quick answer may arrive before the send returns.
    Subscribe(packet);
    return library_.SendPacket(settings_.PortNumber, block);
}

void TComServerTransport::Subscribe(const TLinkPacket& packet) {
    const uint16_t answerRoute = ReverseAddressDigits(packet.Route);
    switch (packet.Kind) {
    case lpkRequest:
    case lpkReceived2:
    case lpkReceived:
        // Each answer route is added once and kept until Disconnect, so repeated requests do not
        // subscribe again.
        if (std::find(subscriptions_.begin(), subscriptions_.end(), answerRoute) == subscriptions_.end()) {
            library_.AddAbonent(settings_.PortNumber, answerRoute);
            subscriptions_.push_back(answerRoute);
        }
        break;
    case lpkDial:
    case lpkHangUp:
        // One dial-out device at a time: its route replaces the last one.
        if (answerRoute != dialOutRoute_) {
            DropDialOutRoute();
            library_.AddAbonent(settings_.PortNumber, answerRoute);
            dialOutRoute_ = answerRoute;
        }
        break;
    default: break;
    }
}

void TComServerTransport::ReleaseSubscriptions() {
    for (const uint16_t route : subscriptions_)
        library_.DeleteAbonent(settings_.PortNumber, route);
    subscriptions_.clear();
}

void TComServerTransport::HungUp() { DropDialOutRoute(); }

void TComServerTransport::DropDialOutRoute() {
    // -1 marks no dial-out route; a route of 0 is never deleted either.
    if (dialOutRoute_ > 0)
        library_.DeleteAbonent(settings_.PortNumber, static_cast<uint16_t>(dialOutRoute_));
    dialOutRoute_ = -1;
}

void TComServerTransport::Received(const QByteArray& bytes) {
    host_.Ui().LogRawBlock(QStringLiteral("RX"), bytes);
    for (const TLinkPacket& packet : ComServerRecords(bytes)) {
        // Once the line broke, the rest of the block is not handed on and the dial-out route is
        // released.
        if (host_.RecordReceived(packet) == TRecordFate::LineBroken) {
            qCDebug(lcHost) << "COM-server block cut short: the telephone line broke";
            DropDialOutRoute();
            return;
        }
    }
}
