// The program at the far end of the virtual port owns the modem: a dial is
// one record with the modem's commands (or the dial-out device's digits)
// and the dial's serial number, a hang-up an empty record with the same
// number. The program answers with line events (DialReplies.h), of which a
// connect counts only for the current dial; while the line is connected an
// idle event means the line is gone.
#pragma once

#include "DialProcedure.h"

#include <QByteArray>

class TFarProgramDial final : public TDialProcedure {
public:
    explicit TFarProgramDial(const TDialContext& context) : TDialProcedure(context) {}

    void Dial() override;
    void HangUp() override;
    void CheckLine(const TLinkPacket& packet) override;

private:
    void InstallReceiver();
    // What the far program sends on: the init command (AT without one), a
    // NUL, then ATD and the number for its modem; the number's digits for a
    // dial-out device.
    QByteArray DialCommand();
};
