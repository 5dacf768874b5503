/*
 * Dials through the far program by sending one lpkDial record per attempt, tagged with a fresh
 * DialSerial. It then waits for the line events the installed receiver applies to ModemState. A
 * hang-up is an empty lpkHangUp record tagged with the last serial.
 */
#include "FarProgramDial.h"

#include "DialReplies.h"

namespace {

constexpr char kCrLf[] = "\r\n";

}  // namespace

void TFarProgramDial::InstallReceiver() {
    link_.SetReceiver([this](const TLinkPacket& packet) { ApplyLineEvent(Modem(), packet, chanels_.DialSerial); });
}

QByteArray TFarProgramDial::DialCommand() {
    const TModemSettings& modem = Modem();
    if (modem.Dgi != kNoDialOutDevice)
        return DeviceDigits(modem.Telefon);
    // Example: no init string and number 123 give "AT", CR LF, NUL, "ATD123", CR LF.
    QByteArray command = (modem.InitStr.isEmpty() ? QByteArray("AT") : modem.InitStr.toLatin1()) + kCrLf;
    command += '\0';
    command += "ATD" + modem.Telefon.toLatin1() + kCrLf;
    return command;
}

void TFarProgramDial::Dial() {
    TModemSettings& modem = Modem();
    InstallReceiver();
    const QByteArray command = DialCommand();
    link_.SetStatusText(QStringLiteral("Набор номера: ") + modem.Telefon);
    RunAttempts([&] {
        // A fresh serial per attempt makes a late connect for an earlier attempt fail the match in
        // ApplyLineEvent.
        chanels_.DialSerial = NextDialSerial(chanels_.DialSerial);
        if (!SendText(command, lpkDial, static_cast<uint32_t>(chanels_.DialSerial))) {
            modem.ModemState = msIdle;
            return false;
        }
        const TWaitEnd end = WaitUntil(modem.DialTime, true, [&] { return modem.ModemState != msDialling; });
        // A timeout or an idle event allows the next attempt; an abort, a connect or termination
        // ends the loop.
        return !(end == TWaitEnd::Aborted || modem.ModemState == msConnected || env_.Terminating());
    });
}

void TFarProgramDial::HangUp() {
    TModemSettings& modem = Modem();
    InstallReceiver();
    windows_.ShowWaitWindow(QStringLiteral("Модем положить трубку"), true);
    modem.ModemState = msHangingUp;
    if (SendText({}, lpkHangUp, static_cast<uint32_t>(chanels_.DialSerial)))
        WaitUntil(-1, true, [&] { return modem.ModemState != msHangingUp; });
    windows_.CloseWaitWindow();
}

void TFarProgramDial::CheckLine(const TLinkPacket& packet) {
    if (IsLineIdleEvent(packet.Kind))
        Modem().ModemState = msLineBroken;
}
