/*
 * Wraps a QSerialPort as the link host's serial device. TQtSerialPort opens the device with plain
 * defaults, then applies the configured line settings and raises DTR and RTS. It forwards each
 * readyRead signal to whatever handler its owner set last. SerialDevicePath turns a configured
 * port name into a device path, and SerialStatusText renders the settings for the status bar.
 */
#include "SerialPort.h"

#include <QDir>
#include <QRegularExpression>

#include <array>

// The connection is made once for the port's lifetime and reads readyRead_ at each signal. The
// handler can therefore be replaced or cleared at any time; with none set, arrivals go unheard and
// the bytes wait in the port until Read.
TQtSerialPort::TQtSerialPort() {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] {
        if (readyRead_)
            readyRead_();
    });
}

bool TQtSerialPort::Open(const QString& devicePath, const TSerialSettings& settings) {
    port_.setPortName(devicePath);
    // Opened with the defaults (9600 8N1, no flow control), which every line
    // accepts; the configured values follow one by one.
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    // No setter's result is checked, so a value the line refuses does not fail the open.
    ApplySettings(settings);
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    // A refused setting leaves an error behind that must not taint later writes.
    port_.clearError();
    return true;
}

void TQtSerialPort::ApplySettings(const TSerialSettings& settings) {
    // Settings values index these tables: Parity 2 picks EvenParity, Stopbits 2 picks TwoStop. An
    // out-of-range value skips its setter, and the port keeps the value Open set.
    static constexpr std::array<QSerialPort::Parity, 5> kParities = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                                     QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                                     QSerialPort::SpaceParity};
    static constexpr std::array<QSerialPort::StopBits, 3> kStopBits = {
        QSerialPort::OneStop, QSerialPort::OneAndHalfStop, QSerialPort::TwoStop};

    port_.setBaudRate(settings.BaudRate);
    // The cast is direct because QSerialPort::DataBits values equal the bit counts (Data5 is 5 …
    // Data8 is 8).
    if (settings.Databits >= 5 && settings.Databits <= 8)
        port_.setDataBits(static_cast<QSerialPort::DataBits>(settings.Databits));
    if (settings.Parity >= 0 && settings.Parity < int(kParities.size()))
        port_.setParity(kParities[settings.Parity]);
    if (settings.Stopbits >= 0 && settings.Stopbits < int(kStopBits.size()))
        port_.setStopBits(kStopBits[settings.Stopbits]);
}

bool TQtSerialPort::IsOpen() const { return port_.isOpen(); }

void TQtSerialPort::Close() {
    if (port_.isOpen())
        port_.close();
}

qint64 TQtSerialPort::Write(const QByteArray& bytes) {
    const qint64 written = port_.write(bytes);
    // Flush pushes the buffered bytes to the device now rather than on the next event-loop pass.
    // The returned count is what write accepted, or -1.
    port_.flush();
    return written;
}

QByteArray TQtSerialPort::Read(qint64 maxBytes) { return port_.isOpen() ? port_.read(maxBytes) : QByteArray(); }

// Read afresh from the pinout signals on every call.
bool TQtSerialPort::CarrierDetect() { return port_.pinoutSignals().testFlag(QSerialPort::DataCarrierDetectSignal); }

void TQtSerialPort::SetReadyReadHandler(std::function<void()> handler) { readyRead_ = std::move(handler); }

// Examples: "COM3" (not in the map) gives /dev/ttyS2 and "com12" gives /dev/ttyS11. "COM0" and
// "COM1000" fail the pattern and are returned as they stand. Map keys match case-insensitively;
// among keys differing only in case, the hash's iteration order decides.
QString SerialDevicePath(const QString& portName, const QHash<QString, QString>& deviceMap) {
    if (QDir::isAbsolutePath(portName))
        return portName;
    for (auto it = deviceMap.cbegin(); it != deviceMap.cend(); ++it)
        if (it.key().compare(portName, Qt::CaseInsensitive) == 0)
            return it.value();
    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = comName.match(portName);
    if (match.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    return portName;
}

// Example: COM1, 9600, 8, Parity 2, Stopbits 2 gives "COM1:9600,8,E,2". An out-of-range index adds
// nothing, so Parity 7 with Stopbits 0 gives "COM1:9600,8,1". Data bits are printed unchecked.
QString SerialStatusText(const TSerialSettings& settings) {
    static constexpr std::array<const char*, 5> kParityTexts = {"N,", "O,", "E,", "M,", "S,"};
    static constexpr std::array<const char*, 3> kStopBitTexts = {"1", "1,5", "2"};
    const auto pick = [](const auto& texts, int index) {
        return index >= 0 && index < int(texts.size()) ? QString::fromLatin1(texts[index]) : QString();
    };
    return QStringLiteral("%1:%2,%3,").arg(settings.Port).arg(settings.BaudRate).arg(settings.Databits) +
           pick(kParityTexts, settings.Parity) + pick(kStopBitTexts, settings.Stopbits);
}
