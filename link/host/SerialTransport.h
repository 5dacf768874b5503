// Port type 0: the serial line, with or without a modem, over an ISerialPort
// device. Failing to open the device is the only failure: it shows
// "Не удалось открыть СОМ-порт!!!" and the next send tries again. Frames
// and receipts go out as their bytes stand; a modem on the line is watched
// through the carrier and the received data.
#pragma once

#include "ByteLineTransport.h"
#include "PortSettings.h"
#include "SerialPort.h"

#include <memory>

class TSerialTransport : public TByteLineTransport {
public:
    // The settings are the host's own, read at every open.
    TSerialTransport(ILinkTransportHost& host, const TSerialSettings& settings, std::unique_ptr<ISerialPort> port);
    ~TSerialTransport() override;

    // Puts another device in place of the current one (tests stand in a
    // fake line).
    void SetPort(std::unique_ptr<ISerialPort> port);

    bool Open(QString& statusText) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    TTransportAbilities Abilities() const override;
    std::optional<bool> CarrierDetect() override;

protected:
    qint64 Write(const QByteArray& bytes) override;
    QByteArray Read(qint64 maxBytes) override;

private:
    const TSerialSettings& settings_;
    std::unique_ptr<ISerialPort> port_;
    // The last Open succeeded and no Close came since: a failed open counts
    // the port closed even when the device stays open from before.
    bool open_ = false;
};
