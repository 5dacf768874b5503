/*
 * Forwards each dial, hang-up and line check to the procedure chosen at that moment from the
 * link's dial-up kind and the route's Dgi. The two TDeviceDial members differ only in their
 * broken-line log text.
 */
#include "LineDialer.h"

#include "DialReplies.h"

TLineDialer::TLineDialer(TChanelsObject& chanels, IControllerLink& link, ILinkEnvironment& env, int& waitDepth,
                         IDialWindows& windows)
    : context_{chanels, link, env, waitDepth, windows},
      modem_(context_),
      lineDevice_(context_, QStringLiteral(": Модем ЛУМС разорвал соединение")),
      serverDevice_(context_, QStringLiteral(": Модем разорвал соединение")),
      farProgram_(context_) {}

IDialProcedure* TLineDialer::Procedure() {
    switch (context_.Link.GetDialUp()) {
    case TDialUp::ModemOrDevice:
        // On a modem-or-device line, a route with a dial-out device uses the serial-line device
        // procedure; any other route uses the Hayes modem.
        if (context_.Link.GetModemSettings()->Dgi != kNoDialOutDevice)
            return &lineDevice_;
        return &modem_;
    case TDialUp::DialOutDevice: return &serverDevice_;
    case TDialUp::FarProgram: return &farProgram_;
    case TDialUp::None: break;
    }
    return nullptr;
}

void TLineDialer::Dial() {
    if (IDialProcedure* procedure = Procedure())
        procedure->Dial();
}

void TLineDialer::HangUp() {
    if (IDialProcedure* procedure = Procedure())
        procedure->HangUp();
}

void TLineDialer::CheckModemLine(const TLinkPacket& packet) {
    // Only a connected line is watched.
    if (context_.Link.GetModemSettings()->ModemState != msConnected)
        return;
    if (IDialProcedure* procedure = Procedure())
        procedure->CheckLine(packet);
}
