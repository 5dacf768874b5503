// Route set-up's dialer: it dials, hangs up and watches the connected line
// by the way the chosen line asks for (IControllerLink::GetDialUp, as the
// line's transport tells) and, on a line that ends at a modem or a dial-out
// device, by the route's dial-out device: a Hayes modem (ModemDial.h), the
// dial-out device (DeviceDial.h) or the program at the far end of the
// virtual port (FarProgramDial.h). The choice is made in one place, anew
// for every call: the port settings and the route may change between a dial
// and its hang-up.
#pragma once

#include "DeviceDial.h"
#include "FarProgramDial.h"
#include "ModemDial.h"

class TLineDialer : public ILineDialer {
public:
    TLineDialer(TChanelsObject& chanels, IControllerLink& link, ILinkEnvironment& env, int& waitDepth,
                IDialWindows& windows);

    void Dial() override;
    void HangUp() override;

    // Called by the host's receive paths with every received packet before
    // the receiver; acts only while a line is connected and sets ModemState
    // to msLineBroken when the line is gone.
    void CheckModemLine(const TLinkPacket& packet);

private:
    // The way of dialling now; nullptr for a line without a telephone line.
    IDialProcedure* Procedure();

    const TDialContext context_;
    TModemDial modem_;
    TDeviceDial lineDevice_;    // the route's dial-out device on the serial line
    TDeviceDial serverDevice_;  // the one behind a COM-server port
    TFarProgramDial farProgram_;
};
