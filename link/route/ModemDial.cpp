/*
 * Drives a Hayes modem with AT text. The receiver appends every received packet to ModemReply, and
 * SendCommand and AwaitAnswer poll ParseModemReply from inside WaitUntil. Dial hangs up,
 * initialises, then sends ATD up to RingCount times, and EndDial settles ModemState. HangUp uses
 * the +++ escape with guard waits, and CheckLine treats any reply on a connected line as a lost
 * carrier.
 */
#include "ModemDial.h"

#include "DialReplies.h"

#include <algorithm>

namespace {

constexpr char kCrLf[] = "\r\n";

}  // namespace

void TModemDial::InstallReceiver() {
    link_.SetReceiver([this](const TLinkPacket& packet) { AppendModemReply(Modem(), packet); });
}

bool TModemDial::SendCommand(const QString& command) {
    TModemSettings& modem = Modem();
    link_.SetStatusText(command + QLatin1String(kCrLf));
    // Emptied before the send: a line that serves events while it sends
    // may bring the answer in already.
    modem.ModemReply.clear();
    if (!SendText(command.toLatin1() + kCrLf, lpkDial))
        return false;
    int answer = maNone;
    // The wait lasts at least kMinInitWaitMs, even when ATTimeout is small or zero.
    const double limit = std::max<double>(kInitWaitTimeouts * modem.ATTimeout, kMinInitWaitMs);
    const TWaitEnd end = WaitUntil(limit, true, [&] {
        answer = ParseModemReply(modem);
        return answer != maNone;
    });
    if (end == TWaitEnd::Aborted)
        return false;
    if (end == TWaitEnd::TimedOut) {
        Log(QStringLiteral(": Модем не ответил на команду ") + command);
        return false;
    }
    // maNone here means the wait ended by termination. Any answer other than OK, including CONNECT
    // or an unknown line, fails the command.
    if (answer == maNone || answer == maOk)
        return true;  // answered, or the program is ending
    env_.ShowErrorMessage(QStringLiteral("Модем выдал сообщение ") + modem.ModemLine);
    Log(QStringLiteral(": Модем выдал сообщение ") + modem.ModemLine);
    return false;
}

void TModemDial::Dial() {
    TModemSettings& modem = Modem();
    // A redial on a line without a dial-out device skips the preliminary hang-up.
    if (!(chanels_.Redialing && chanels_.LineDgi == kNoDialOutDevice))
        HangUp();
    InstallReceiver();
    modem.ModemState = msDialling;
    windows_.ShowWaitWindow(QStringLiteral("Инициализация модема"), true);
    const bool ready = SendCommand(modem.ModemIni) && (modem.InitStr.isEmpty() || SendCommand(modem.InitStr));
    // When initialisation fails, the wait window stays up until EndDial closes it.
    if (ready && !env_.Terminating()) {
        windows_.CloseWaitWindow();
        link_.SetStatusText(QStringLiteral("Набор номера: ") + modem.Telefon);
        const QByteArray dial = "ATD" + modem.Telefon.toLatin1() + kCrLf;
        // A connect in AwaitAnswer sets msConnected, which ends this loop through its condition
        // even though Connected does not break.
        for (int attempt = 1; attempt <= modem.RingCount && modem.ModemState == msDialling; ++attempt) {
            env_.Sleep(kAttemptPauseMs);
            ShowAttemptWindow(attempt);
            if (!SendText(dial, lpkDial))
                break;
            modem.ModemReply.clear();
            const TAttemptEnd end = AwaitAnswer();
            windows_.CloseAttemptWindow();
            if (end == TAttemptEnd::DialEnds)
                break;
        }
    }
    EndDial();
}

TModemDial::TAttemptEnd TModemDial::AwaitAnswer() {
    TModemSettings& modem = Modem();
    TAttemptEnd result = TAttemptEnd::NextAttempt;
    const TWaitEnd end = WaitUntil(modem.DialTime, true, [&] {
        switch (ParseModemReply(modem)) {
        case maConnect:
            modem.ModemState = msConnected;
            result = TAttemptEnd::Connected;
            return true;
        // These call-failure words end only this attempt; the loop tries again.
        case maNoCarrier:
        case maNoDialtone:
        case maBusy:
        case maNoAnswer: Log(QStringLiteral(": Модем выдал сообщение ") + modem.ModemLine); return true;
        case maError:
            env_.ShowErrorMessage(QStringLiteral("Модем выдал сообщение ") + modem.ModemLine);
            Log(QStringLiteral(": Модем выдал сообщение ") + modem.ModemLine);
            result = TAttemptEnd::DialEnds;
            return true;
        default: return false;  // OK, RING, an unknown line or none yet
        }
    });
    // A timeout alone leads to the next attempt; an abort or termination without a decisive reply
    // ends the dial.
    if (result == TAttemptEnd::NextAttempt && (end == TWaitEnd::Aborted || env_.Terminating()))
        return TAttemptEnd::DialEnds;
    return result;
}

void TModemDial::EndDial() {
    TModemSettings& modem = Modem();
    if (modem.ModemState != msConnected)
        modem.ModemState = msIdle;
    // When the program is ending, the windows, receiver and buffers are left as they are.
    if (env_.Terminating())
        return;
    link_.SetStatusText(QString());
    windows_.CloseWaitWindow();
    windows_.CloseAttemptWindow();
    link_.SetAbort(false);
    modem.ModemReply.clear();
    modem.ModemLine.clear();
    link_.SetReceiver({});
}

void TModemDial::HangUp() {
    TModemSettings& modem = Modem();
    modem.ModemReply.clear();
    InstallReceiver();
    windows_.ShowWaitWindow(QStringLiteral("Модем положить трубку"), false);
    modem.ModemState = msHangingUp;
    // The modem takes "+++" as the escape only with guard silence on both
    // sides of it.
    link_.SetStatusText(QStringLiteral("Ожидание перед +++"));
    // Each guard silence is ATTimeout milliseconds. The waits ignore the abort flag, so once
    // started the hang-up runs to its end.
    WaitUntil(modem.ATTimeout, false, {});
    if (!env_.Terminating() && SendText("+++", lpkHangUp)) {
        link_.SetStatusText(QStringLiteral("Ожидание после +++"));
        WaitUntil(modem.ATTimeout, false, {});
        if (!env_.Terminating() && SendText(QByteArray("ATH0") + kCrLf, lpkHangUp)) {
            modem.ModemReply.clear();
            link_.SetStatusText(QStringLiteral("Ожидание сброса связи"));
            WaitUntil(modem.ATTimeout, false, [&] { return ParseModemReply(modem) == maOk; });
        }
    }
    link_.SetStatusText(QString());
    // The modem is taken as idle whether or not OK came back.
    modem.ModemState = msIdle;
    windows_.CloseWaitWindow();
}

void TModemDial::CheckLine(const TLinkPacket& packet) {
    TModemSettings& modem = Modem();
    AppendModemReply(modem, packet);
    // Any complete line, NO CARRIER or otherwise, counts as a broken line.
    if (ParseModemReply(modem) == maNone)
        return;
    Log(QStringLiteral(": Модем выдал сообщение ") + modem.ModemLine);
    modem.ModemState = msLineBroken;
    modem.ModemReply.clear();
}
