// The serial port of the link host, behind a small interface so that tests
// can stand in a port whose carrier line they control.
#pragma once

#include "PortSettings.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <functional>

class ISerialPort {
public:
    virtual ~ISerialPort() = default;

    // Opens the device as a raw 8-bit line without XON/XOFF, applies the
    // settings and raises DTR and RTS. Only a device that cannot be opened
    // fails: a line that refuses a setting or a control line (a
    // pseudo-terminal refuses parity, data bits, DTR and RTS) still serves.
    virtual bool Open(const QString& devicePath, const TSerialSettings& settings) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Bytes handed to the line; fewer than asked means the write failed.
    virtual qint64 Write(const QByteArray& bytes) = 0;
    // At most maxBytes of the received bytes waiting, oldest first.
    virtual QByteArray Read(qint64 maxBytes) = 0;
    // The receive-line-signal-detect (carrier) line.
    virtual bool CarrierDetect() = 0;
    // Called on the owner's thread whenever received bytes wait.
    virtual void SetReadyReadHandler(std::function<void()> handler) = 0;
};

class TQtSerialPort : public ISerialPort {
public:
    TQtSerialPort();

    bool Open(const QString& devicePath, const TSerialSettings& settings) override;
    bool IsOpen() const override;
    void Close() override;
    qint64 Write(const QByteArray& bytes) override;
    QByteArray Read(qint64 maxBytes) override;
    bool CarrierDetect() override;
    void SetReadyReadHandler(std::function<void()> handler) override;

private:
    void ApplySettings(const TSerialSettings& settings);

    QSerialPort port_;
    std::function<void()> readyRead_;
};

// The device path of a port name: an absolute path as it stands, a name of
// the device map by that map, "COMn" as /dev/ttyS<n-1>, any other name as
// QSerialPort finds it.
QString SerialDevicePath(const QString& portName, const QHash<QString, QString>& deviceMap);

// "COM1:9600,8,E,2": the port name, baud rate, data bits, parity letter and
// stop bits of the settings.
QString SerialStatusText(const TSerialSettings& settings);
