// The transports of the link host: opening and closing the port, sending
// packets and receipts, the receive path, the device-online marker and the
// modem carrier watchdog.
#include "LinkHost.h"

#include <algorithm>

namespace {

TLinkPacket ReceivedPacket(const QByteArray& chunk) {
    TLinkPacket packet;
    packet.Kind = lpkReceived;
    packet.Last = 1;
    packet.Count = static_cast<int32_t>(chunk.size());
    std::copy(chunk.cbegin(), chunk.cend(), packet.Bytes.begin());
    return packet;
}

QByteArray PacketBytes(const TLinkPacket& packet) {
    const int count = std::clamp<int>(packet.Count, 0, TLinkPacket::kBytesSize);
    return QByteArray(reinterpret_cast<const char*>(packet.Bytes.data()), count);
}

}  // namespace

void TLinkHost::ConnectSocket() {
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { OnSocketReadyRead(); });
    QObject::connect(&socket_, &QAbstractSocket::errorOccurred,
                     [this](QAbstractSocket::SocketError error) { OnSocketError(error); });
    // A dropped connection is no open port: the next send connects again.
    QObject::connect(&socket_, &QAbstractSocket::disconnected, [this] { portOpen_ = false; });
    // Frames are small and each waits for an answer: without this every
    // exchange would sit out the peer's delayed acknowledgement.
    QObject::connect(&socket_, &QAbstractSocket::connected,
                     [this] { socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
}

void TLinkHost::SetSerialPort(std::unique_ptr<ISerialPort> port) {
    if (serial_)
        serial_->SetReadyReadHandler(nullptr);
    serial_ = std::move(port);
    serial_->SetReadyReadHandler([this] { OnSerialReadyRead(); });
}

bool TLinkHost::OpenPort() {
    portOpen_ = false;
    ui_.SetPortText(QString());
    ui_.SetReadyIndicatorVisible(false);
    QString statusText;
    switch (ports_.PortType) {
    case ptSerial:
        if (!OpenSerialPort(statusText))
            return false;
        break;
    case ptTcp:
        if (!ConnectTcp(statusText))
            return false;
        break;
    default: break;  // no transport of its own here: nothing to open
    }
    portOpen_ = true;
    ui_.SetPortText(statusText);
    return true;
}

bool TLinkHost::OpenSerialPort(QString& statusText) {
    const TSerialSettings& settings = ports_.Serial;
    if (!serial_->Open(SerialDevicePath(settings.Port, settings.DeviceMap), settings)) {
        ui_.ShowErrorMessage(QStringLiteral("Не удалось открыть СОМ-порт!!!"));
        return false;
    }
    statusText = SerialStatusText(settings);
    ui_.SetReadyIndicatorVisible(true);
    return true;
}

bool TLinkHost::ConnectTcp(QString& statusText) {
    const TNetConnectData& net = ports_.Net;
    statusText = QStringLiteral("TCP/IP %1 (%2)").arg(net.IPAddress).arg(net.IPPort);
    socket_.abort();
    socket_.connectToHost(net.IPAddress, static_cast<quint16>(net.IPPort));
    TTickClock& clock = env_.Clock();
    const double deadline = clock.Deadline(kConnectWaitMs);
    while (socket_.state() != QAbstractSocket::ConnectedState && !state_.LinkClosing &&
           !clock.DeadlinePassed(deadline)) {
        // A refused or failed connect is reported by the socket; the port
        // does not count as open, so the next send tries again.
        if (socket_.state() == QAbstractSocket::UnconnectedState)
            return false;
        env_.WaitForEvents(1);
        if (env_.Terminating())
            return false;
    }
    // A connect still running after the wait keeps the port open: sends fail
    // until it completes.
    return true;
}

void TLinkHost::ClosePort() {
    serial_->Close();
    socket_.abort();
    portOpen_ = false;
    ui_.SetPortText(QString());
}

bool TLinkHost::TransmitPacket(TLinkPacket& packet) {
    if (!portOpen_ && !OpenPort())
        return false;
    return SendOnPortType(PacketBytes(packet));
}

bool TLinkHost::TransmitTicket(const TLinkPacket* packet) {
    if (!portOpen_ && !OpenPort())
        return false;
    if (ports_.ReceiptsOff)
        return true;
    TLinkPacket receipt;
    receipt.Kind = lpkReceipt;
    receipt.Count = 1;
    receipt.Bytes[0] = 0x06;
    if (packet) {
        receipt.Route = packet->Route;
        receipt.RequestNo = packet->RequestNo;
        receipt.PacketNo = packet->PacketNo;
    }
    switch (ports_.PortType) {
    case ptVirtualServer:
    case ptComServer: return true;  // these deliver receipts themselves
    default: return SendOnPortType(PacketBytes(receipt));
    }
}

bool TLinkHost::SendOnPortType(const QByteArray& bytes) {
    switch (ports_.PortType) {
    case ptSerial: return WriteOn(TLine::Serial, bytes);
    case ptTcp: return WriteOn(TLine::Tcp, bytes);
    default: return false;  // no transport for this port type
    }
}

bool TLinkHost::WriteOn(TLine line, const QByteArray& bytes) {
    qint64 written = -1;
    if (line == TLine::Serial) {
        if (serial_->IsOpen())
            written = serial_->Write(bytes);
    } else if (socket_.state() == QAbstractSocket::ConnectedState) {
        written = socket_.write(bytes);
        socket_.flush();
    }
    if (written < 0)
        return false;
    ui_.LogRawBlock(QStringLiteral("TX"), bytes);
    return written == bytes.size();
}

void TLinkHost::OnSerialReadyRead() {
    if (state_.LinkClosing)
        return;
    ReceiveBlock(TLine::Serial, serial_->ReadAll());
}

void TLinkHost::OnSocketReadyRead() {
    if (state_.LinkClosing)
        return;
    ReceiveBlock(TLine::Tcp, socket_.readAll());
}

void TLinkHost::OnSocketError(QAbstractSocket::SocketError error) {
    portOpen_ = false;
    // The peer closing the line is an ordinary disconnect, not an error.
    if (error != QAbstractSocket::RemoteHostClosedError)
        ui_.ShowErrorMessage(socket_.errorString());
    socket_.abort();
}

void TLinkHost::ReceiveBlock(TLine line, const QByteArray& block) {
    ui_.LogRawBlock(QStringLiteral("RX"), block);
    if (OnlineMarkerIn(block)) {
        // The controller announced itself; what followed the marker belongs
        // to no exchange.
        AnswerOnlineMarker(line);
        return;
    }
    for (qsizetype offset = 0; offset < block.size(); offset += kMaxReceivedChunk) {
        const TLinkPacket packet = ReceivedPacket(block.mid(offset, kMaxReceivedChunk));
        if (line == TLine::Serial && LineBrokenBy(packet))
            return;
        DeliverReceived(packet);
    }
}

bool TLinkHost::OnlineMarkerIn(const QByteArray& block) {
    for (const char byte : block)
        if (onlineMarker_.Push(static_cast<uint8_t>(byte)))
            return true;
    return false;
}

void TLinkHost::AnswerOnlineMarker(TLine line) {
    WriteOn(line, TOnlineMarkerWindow::Answer());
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
    for (int i = 0; i < packet.Count; ++i)
        if (packet.Bytes[i] == 0x03)
            TransmitTicket(nullptr);
}

void TLinkHost::OnClockTick() {
    ui_.SetClockText(TimeToLogText(env_.Now()));
    WatchCarrier();
}

void TLinkHost::WatchCarrier() {
    TModemSettings& modem = state_.ModemSettings;
    const bool plainModemConnected = modem.ModemState == msConnected && modem.Dgi == 0xAAAA;
    if (!plainModemConnected || ports_.PortType != ptSerial || !modem.bCarrierDetect)
        return;
    TTickClock& clock = env_.Clock();
    if (serial_->CarrierDetect()) {
        carrierDeadline_ = clock.Deadline(modem.CDTimeout);
        return;
    }
    if (!clock.DeadlinePassed(carrierDeadline_))
        return;
    AddLogLine(DateTimeToLogText(env_.Now()) +
               QStringLiteral(": Разрыв телефонного соединения (нет сигнала CarrierDetect)"));
    state_.LinkAbort = true;
    modem.ModemState = msIdle;
}
