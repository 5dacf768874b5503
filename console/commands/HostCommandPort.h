// The serial line of the userware start over the link host: the AT command
// goes out on the serial port as a request packet, its bytes as they stand.
#pragma once

#include "commands/DeviceCommands.h"

class TLinkHost;

class THostSerialCommandPort : public ISerialCommandPort {
public:
    explicit THostSerialCommandPort(TLinkHost& host) : host_(host) {}
    bool ReachesModule() override;
    bool IsOpen() override;
    bool Open() override;
    bool Write(const QByteArray& bytes, QString& error) override;

private:
    TLinkHost& host_;
};
