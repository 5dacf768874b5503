#include "Transports.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

bool TTcpTransport::Listen(quint16 port, QString& error) {
    server_ = new QTcpServer(this);
    if (!server_->listen(QHostAddress::LocalHost, port)) {
        error = server_->errorString();
        return false;
    }
    connect(server_, &QTcpServer::newConnection, this, &TTcpTransport::Accept);
    return true;
}

void TTcpTransport::Accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (client_) {
            // A program that reconnects may leave its old connection behind.
            client_->disconnect(this);
            client_->abort();
            client_->deleteLater();
            emit ClientDisconnected();
        }
        client_ = socket;
        // Receipts and short answers go out at once, not held back for more.
        client_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(client_, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray data = socket->readAll();
            emit Received(TBytes(data.begin(), data.end()));
        });
        connect(client_, &QTcpSocket::disconnected, this, [this, socket] {
            if (client_ != socket)
                return;
            client_ = nullptr;
            socket->deleteLater();
            emit ClientDisconnected();
        });
        emit ClientConnected();
    }
}

bool TTcpTransport::Write(const TBytes& bytes) {
    if (!client_ || client_->state() != QAbstractSocket::ConnectedState)
        return false;
    const qint64 written = client_->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    client_->flush();
    return written == qint64(bytes.size());
}

void TTcpTransport::CloseClient() {
    if (client_)
        client_->disconnectFromHost();
}

qint64 TTcpTransport::Backlog() const { return client_ ? client_->bytesToWrite() : 0; }

// The listening socket closes; its port stays known, so a later connect
// there is refused.
void TTcpTransport::Refuse() {
    if (server_)
        server_->close();
}

QString TTcpTransport::Address() const { return QString::number(server_ ? server_->serverPort() : 0); }

TPtyTransport::~TPtyTransport() {
    if (!linkPath_.isEmpty())
        QFile::remove(linkPath_);
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

bool TPtyTransport::Open(const QString& linkPath, QString& error) {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    // Raw from the start: no echo of our own bytes, no line editing, no
    // translation of the frame bytes 0x11, 0x13, CR or LF.
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!linkPath.isEmpty()) {
        QFile::remove(linkPath);
        if (!QFile::link(slavePath_, linkPath)) {
            error = QStringLiteral("cannot make the link %1").arg(linkPath);
            return false;
        }
        linkPath_ = linkPath;
    }
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TPtyTransport::ReadMaster);
    // The line is there from the start, so it counts as a client that has
    // just come (once the event loop runs and the owner listens).
    QTimer::singleShot(0, this, [this] { emit ClientConnected(); });
    return true;
}

void TPtyTransport::ReadMaster() {
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            emit Received(TBytes(buffer, buffer + n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;  // EAGAIN: all read
    }
}

bool TPtyTransport::Write(const TBytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The program is slow to read; wait until the line takes more.
            pollfd wait{master_, POLLOUT, 0};
            if (::poll(&wait, 1, 1000) <= 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}
