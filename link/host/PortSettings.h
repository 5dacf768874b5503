// Which transport the link host uses and how each one is reached.
#pragma once

#include "core/ControllerLink.h"

#include <QHash>
#include <QString>

struct TSerialSettings {
    QString Port = QStringLiteral("COM1");  // "COMn", a device name or an absolute device path
    int32_t BaudRate = 9600;
    int32_t Databits = 8;  // 5..8
    int32_t Parity = 2;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int32_t Stopbits = 2;  // 0 one, 1 one and a half, 2 two
    // Device paths for port names ("COM3" -> "/dev/ttyUSB0"); names not
    // listed follow the default mapping of SerialDevicePath.
    QHash<QString, QString> DeviceMap;
};

// The virtual port ([VIRTUALPORT] of the settings file) and the device pool
// of the command line.
struct TVirtualPortSettings {
    int32_t PortNumber = 1;  // "vPortNum"
    uint8_t Role = 0;        // "vPortTyp": 0 client, 1 server (the port type chooses)
    uint8_t PacketKind = 2;  // "vPortPacketTyp": the kind of outgoing requests
    uint32_t Reserve = 0;    // "vPortRezerv": the reserve word of outgoing records
    int32_t PoolNumber = 0;  // "-devpool<n>" of the command line; 0 for none
};

// The COM server ([COMSERVER] of the settings file): its client library,
// the computer it runs on and the server's port the exchanges use.
struct TComServerSettings {
    QString MachineName;     // "MashineName"
    uint8_t PortNumber = 0;  // "COMPortNum"; shown to the operator as the number + 1
    QString ClientLibrary;   // "ClientLibrary": the library's absolute path
};

struct TPortSettings {
    TPortType PortType = TPortType::Serial;  // "GlobalPortTyp"
    bool ReceiptsOff = false;                // "CommTicketOff": no receipts on any transport
    TSerialSettings Serial;
    // The loaded station's address, read when it was loaded or typed in the
    // port settings; a request for another station goes to its own.
    TNetConnectData Net;
    TVirtualPortSettings Virtual;
    TComServerSettings ComServer;
};
