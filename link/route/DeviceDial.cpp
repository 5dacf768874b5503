/*
 * Dials and hangs up through a device that takes command frames on the link. Each procedure first
 * installs a receiver that feeds the device's reply packets into the modem reply buffer and
 * answers them with a receipt. A command is sent by SendCommand, which waits for the device's
 * receipt and resends on a receipt time-out. The procedure then waits until ParseDeviceReply
 * reports a code that ends the wait. CheckLine uses the same reply parsing on incoming packets to
 * mark the line broken.
 */
#include "DeviceDial.h"

#include "DialReplies.h"

TDeviceDial::TDeviceDial(const TDialContext& context, QString brokenLineLog)
    : TDialProcedure(context), brokenLineLog_(std::move(brokenLineLog)) {}

void TDeviceDial::InstallReceiver() {
    link_.SetReceiver([this](const TLinkPacket& packet) { Feed(packet); });
}

void TDeviceDial::Feed(const TLinkPacket& packet) {
    // The TicketReceived flag is passed so that FeedDeviceReply can set it. The callback sends a
    // receipt back for this packet.
    FeedDeviceReply(Modem(), packet, chanels_.TicketReceived, [&] { link_.TransmitTicket(&packet); });
}

bool TDeviceDial::SendCommand(TLinkPacket& packet) {
    TProtocolSettings timeouts;
    link_.GetTimeouts(timeouts);
    int sendsLeft = timeouts.ReceiptSends;
    for (;;) {
        link_.SetStatusText(QStringLiteral("Передача данных"));
        // Cleared before the send: a line that serves events while it sends
        // may bring the receipt in already.
        chanels_.TicketReceived = false;
        // Each send works on a fresh copy, because TransmitPacket takes a non-const packet.
        TLinkPacket sent = packet;
        if (!link_.TransmitPacket(sent)) {
            Log(QStringLiteral(": Ошибка передачи данных в порт"));
            return false;
        }
        // The timeouts are read again after the send, so the receipt settings in force at that
        // moment decide the wait.
        link_.GetTimeouts(timeouts);
        if (timeouts.ReceiptSends < 1)
            return true;  // this line sends no receipts
        link_.SetStatusText(QStringLiteral("Ожидание квитанции"));
        const TWaitEnd end = WaitUntil(timeouts.ReceiptTimeout, true, [this] { return chanels_.TicketReceived; });
        if (chanels_.TicketReceived)
            return true;
        // Resends happen only after a plain time-out. With ReceiptSends 3, the count goes 3→2→1→0,
        // giving three sends before failing. An abort or any other end of the wait fails at once.
        if (end != TWaitEnd::TimedOut || --sendsLeft <= 0)
            return false;
    }
}

void TDeviceDial::Dial() {
    TModemSettings& modem = Modem();
    InstallReceiver();
    TLinkPacket frame = DeviceDialPacket(modem.Dgi, modem.Telefon);
    link_.SetStatusText(QStringLiteral("Набор номера: ") + modem.Telefon);
    RunAttempts([&] {
        modem.ModemReply.clear();
        if (!SendCommand(frame)) {
            modem.ModemState = msIdle;
            return false;
        }
        link_.SetStatusText(QStringLiteral("Ожидание ответа"));
        AwaitAnswer();
        // The attempt returns true only when no abort, connection or termination ended the answer
        // wait. A failed send returns false.
        return !(link_.GetAbort() || modem.ModemState == msConnected || env_.Terminating());
    });
    modem.ModemReply.clear();
}

void TDeviceDial::AwaitAnswer() {
    TModemSettings& modem = Modem();
    WaitUntil(modem.DialTime, true, [&] {
        switch (ParseDeviceReply(modem)) {
        case kDeviceDial:
            link_.SetStatusText(QStringLiteral("ЛУМС приступил к набору номера"));
            // Without this the same dial frame would match again on every check, and the wait
            // could not see a later reply.
            modem.ModemReply.clear();  // the same frame is not taken twice
            return false;
        case kDeviceConnected:
            modem.ModemState = msConnected;
            link_.SetStatusText(QStringLiteral("Соединение установлено"));
            return true;
        case kDeviceLineFailure: Log(QStringLiteral(": ЛУМС выдал сообщение \"авария линии\"")); return true;
        case kDeviceBroken: Log(QStringLiteral(": ЛУМС выдал сообщение \"связь разорвана\"")); return true;
        case kDeviceBusy: Log(QStringLiteral(": ЛУМС выдал сообщение \"модем занят\")")); return true;
        default: return false;
        }
    });
}

void TDeviceDial::HangUp() {
    TModemSettings& modem = Modem();
    InstallReceiver();
    TLinkPacket frame = DeviceHangUpPacket(modem.Dgi);
    windows_.ShowWaitWindow(QStringLiteral("Модем положить трубку"), true);
    // The hang-up state is set before the command goes out, so replies that arrive while it is
    // sent find the line hanging up.
    modem.ModemState = msHangingUp;
    modem.ModemReply.clear();
    // The "connection broken" reply is awaited only when the device took the command.
    if (SendCommand(frame)) {
        link_.SetStatusText(QStringLiteral("Ожидание ответа"));
        WaitUntil(-1, true, [&] { return ParseDeviceReply(modem) == kDeviceBroken; });
    }
    modem.ModemReply.clear();
    windows_.CloseWaitWindow();
}

void TDeviceDial::CheckLine(const TLinkPacket& packet) {
    TModemSettings& modem = Modem();
    Feed(packet);
    const int code = ParseDeviceReply(modem);
    // Only line failure, broken connection and busy count as a lost line. Other codes leave the
    // state unchanged.
    if (code != kDeviceLineFailure && code != kDeviceBroken && code != kDeviceBusy)
        return;
    Log(brokenLineLog_);
    modem.ModemState = msLineBroken;
    modem.ModemReply.clear();
}
