/*
 * Puts an ISerialPort behind the byte-line base class. The device's ready-read notice is routed to
 * BytesWaiting, and Write and Read go straight to the device. Open resolves the device path from
 * the host's settings each time, shows the error box on failure, and on success gives the status
 * text and shows the ready indicator.
 */
#include "SerialTransport.h"

#include "HostTrace.h"

TSerialTransport::TSerialTransport(ILinkTransportHost& host, const TSerialSettings& settings,
                                   std::unique_ptr<ISerialPort> port)
    : TByteLineTransport(host), settings_(settings) {
    SetPort(std::move(port));
}

// The handler captures this, so it is cleared before port_ is destroyed with the other members.
TSerialTransport::~TSerialTransport() { port_->SetReadyReadHandler(nullptr); }

// The old device's handler is cleared before that device is released, so it can no longer call
// into this transport.
void TSerialTransport::SetPort(std::unique_ptr<ISerialPort> port) {
    if (port_)
        port_->SetReadyReadHandler(nullptr);
    port_ = std::move(port);
    port_->SetReadyReadHandler([this] { BytesWaiting(); });
}

bool TSerialTransport::Open(QString& statusText) {
    // The result of this attempt alone decides open_.
    open_ = port_->Open(SerialDevicePath(settings_.Port, settings_.DeviceMap), settings_);
    if (!open_) {
        host_.Ui().ShowErrorMessage(QStringLiteral("Не удалось открыть СОМ-порт!!!"));
        return false;
    }
    statusText = SerialStatusText(settings_);
    host_.Ui().SetReadyIndicatorVisible(true);
    return true;
}

void TSerialTransport::Close() {
    port_->Close();
    open_ = false;
}

TTransportAbilities TSerialTransport::Abilities() const {
    TTransportAbilities abilities;
    abilities.AwaitedReceipts = TReceiptWait::PerFrame;
    abilities.OpensAtStart = true;
    abilities.ReachesModule = true;
    abilities.DialUp = TDialUp::ModemOrDevice;
    return abilities;
}

std::optional<bool> TSerialTransport::CarrierDetect() { return port_->CarrierDetect(); }

qint64 TSerialTransport::Write(const QByteArray& bytes) {
    // Checks the device itself rather than open_. The -1 tells the base class the write failed.
    if (!port_->IsOpen()) {
        qCDebug(lcHost) << "send refused: the serial port is not open";
        return -1;
    }
    return port_->Write(bytes);
}

QByteArray TSerialTransport::Read(qint64 maxBytes) { return port_->Read(maxBytes); }
