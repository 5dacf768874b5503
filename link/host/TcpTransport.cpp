#include "TcpTransport.h"

#include "HostTrace.h"

#include "ConsoleUtilities.h"

TTcpTransport::TTcpTransport(ILinkTransportHost& host, const TNetConnectData& target)
    : TByteLineTransport(host), target_(target) {
    socket_.setReadBufferSize(kReadBufferBytes);
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { BytesWaiting(); });
    QObject::connect(&socket_, &QAbstractSocket::errorOccurred,
                     [this](QAbstractSocket::SocketError error) { OnError(error); });
    QObject::connect(&socket_, &QAbstractSocket::disconnected, [this] {
        socket_.abort();  // what the peer sent before it left goes with the line
        Dropped();
    });
    // Frames are small and each waits for an answer: without this every
    // exchange would sit out the peer's delayed acknowledgement.
    QObject::connect(&socket_, &QAbstractSocket::connected,
                     [this] { socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
}

TTcpTransport::~TTcpTransport() {
    // The socket reports its own closing; nobody is left to hear it.
    QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
}

bool TTcpTransport::Open(QString& statusText) {
    open_ = false;  // while the connect runs: its wait serves events
    open_ = Connect(statusText);
    return open_;
}

bool TTcpTransport::Connect(QString& statusText) {
    statusText = QStringLiteral("TCP/IP %1 (%2)").arg(target_.IPAddress).arg(target_.IPPort);
    socket_.abort();
    socket_.connectToHost(target_.IPAddress, static_cast<quint16>(target_.IPPort));
    ILinkEnvironment& env = host_.Environment();
    TTickClock& clock = env.Clock();
    const double deadline = clock.Deadline(kConnectWaitMs);
    while (Connecting() && !host_.LinkState().LinkClosing && !clock.DeadlinePassed(deadline)) {
        env.WaitForEvents(1);
        if (env.Terminating())
            return false;
    }
    // A refused or failed connect was reported by the socket, whose error
    // box may well have outlasted the wait: the port stays closed. A connect
    // still running keeps it open; sends fail until the connect completes.
    if (socket_.state() == QAbstractSocket::UnconnectedState) {
        qCDebug(lcHost) << "open failed: no connection to" << target_.IPAddress << target_.IPPort;
        return false;
    }
    return true;
}

bool TTcpTransport::Connecting() const {
    const QAbstractSocket::SocketState state = socket_.state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

void TTcpTransport::Close() {
    socket_.abort();
    open_ = false;
}

void TTcpTransport::Dropped() {
    open_ = false;
    host_.LineDropped();
}

TTransportAbilities TTcpTransport::Abilities() const {
    TTransportAbilities abilities;
    abilities.AwaitedReceipts = TReceiptWait::None;
    abilities.FollowsStationAddress = true;
    return abilities;
}

qint64 TTcpTransport::Write(const QByteArray& bytes) {
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        // A connect that outlasted the wait, or a line gone without a word:
        // the next send connects afresh.
        qCDebug(lcHost) << "send refused: the socket is not connected, state" << socket_.state();
        Dropped();
        return -1;
    }
    const qint64 written = socket_.write(bytes);
    socket_.flush();
    return written;
}

// A slice still due when the line went finds nothing left.
QByteArray TTcpTransport::Read(qint64 maxBytes) { return socket_.isOpen() ? socket_.read(maxBytes) : QByteArray(); }

void TTcpTransport::OnError(QAbstractSocket::SocketError error) {
    // Closed before the box: the box runs its own event loop, and nothing
    // may go on with a failed socket meanwhile.
    const QString text = socket_.errorString();
    socket_.abort();
    Dropped();
    // The peer closing the line is an ordinary disconnect, not an error.
    if (error != QAbstractSocket::RemoteHostClosedError)
        host_.Ui().ShowErrorMessage(ExceptionDisplayText(text));
}
