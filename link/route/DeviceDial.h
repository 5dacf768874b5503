// The dial-out device: a dial frame with the number and a hang-up frame
// (DialReplies.h), each receipted by the device and sent again as the
// receipt settings say; its reply frames decide each attempt, and while the
// line is connected a failure frame means the line is gone. It is the
// route's dial-out device on the serial line, and the device a COM-server
// port always leads to.
#pragma once

#include "DialProcedure.h"

#include <QString>

class TDeviceDial final : public TDialProcedure {
public:
    // brokenLineLog: the log line for a connected line the device reports
    // broken.
    TDeviceDial(const TDialContext& context, QString brokenLineLog);

    void Dial() override;
    void HangUp() override;
    void CheckLine(const TLinkPacket& packet) override;

private:
    void InstallReceiver();
    void Feed(const TLinkPacket& packet);
    bool SendCommand(TLinkPacket& packet);
    void AwaitAnswer();

    const QString brokenLineLog_;
};
