#include "LineDialer.h"

#include "DialReplies.h"

#include <algorithm>

namespace {

constexpr char kCrLf[] = "\r\n";

}  // namespace

TLineDialer::TLineDialer(TChanelsObject& chanels, IControllerLink& link, ILinkEnvironment& env, int& waitDepth,
                         IDialWindows& windows)
    : chanels_(chanels), link_(link), env_(env), waitDepth_(waitDepth), windows_(windows) {}

// ------------------------------------------------------------- choosing

void TLineDialer::Dial() {
    switch (link_.GetDialUp()) {
    case TDialUp::ModemOrDevice: return DeviceLine() ? DialDevice() : DialModem();
    case TDialUp::FarProgram: return DialThroughVirtualPort();
    case TDialUp::DialOutDevice: return DialDevice();
    case TDialUp::None: return;
    }
}

void TLineDialer::HangUp() {
    switch (link_.GetDialUp()) {
    case TDialUp::ModemOrDevice: return DeviceLine() ? HangUpDevice() : HangUpModem();
    case TDialUp::FarProgram: return HangUpThroughVirtualPort();
    case TDialUp::DialOutDevice: return HangUpDevice();
    case TDialUp::None: return;
    }
}

bool TLineDialer::DeviceLine() { return Modem().Dgi != kNoDialOutDevice; }

// ------------------------------------------------------------- waiting

void TLineDialer::Step() {
    ++waitDepth_;
    env_.WaitForEvents(1);
    --waitDepth_;
}

TLineDialer::TWaitEnd TLineDialer::WaitUntil(double limitMs, bool watchAbort, const std::function<bool()>& done) {
    TTickClock& clock = env_.Clock();
    const double deadline = clock.Deadline(std::max(0.0, limitMs));
    for (;;) {
        Step();
        if (env_.Terminating())
            return TWaitEnd::Done;
        if (watchAbort && link_.GetAbort())
            return TWaitEnd::Aborted;
        if (done && done())
            return TWaitEnd::Done;
        if (limitMs >= 0 && clock.DeadlinePassed(deadline))
            return TWaitEnd::TimedOut;
    }
}

// ------------------------------------------------------------- sending

bool TLineDialer::SendText(const QByteArray& bytes, uint8_t kind, uint32_t reserve) {
    TLinkPacket packet;
    packet.Kind = kind;
    packet.Route = Modem().Dgi;
    packet.PacketNo = 1;
    packet.Last = 1;
    packet.Reserve = reserve;
    packet.Count = static_cast<int32_t>(std::min<qsizetype>(bytes.size(), TLinkPacket::kBytesSize));
    std::copy_n(bytes.constData(), packet.Count, packet.Bytes.begin());
    return link_.TransmitPacket(packet);
}

void TLineDialer::Log(const QString& text) { link_.AddLogLine(DateTimeToLogText(env_.Now()) + text); }

void TLineDialer::InstallModemReceiver() {
    link_.SetReceiver([this](const TLinkPacket& packet) { AppendModemReply(Modem(), packet); });
}

void TLineDialer::InstallDeviceReceiver() {
    link_.SetReceiver([this](const TLinkPacket& packet) { FeedDevice(packet); });
}

void TLineDialer::FeedDevice(const TLinkPacket& packet) {
    FeedDeviceReply(Modem(), packet, chanels_.TicketReceived, [&] { link_.TransmitTicket(&packet); });
}

// ------------------------------------------------------------- the modem

bool TLineDialer::SendModemCommand(const QString& command) {
    TModemSettings& modem = Modem();
    link_.SetStatusText(command + QLatin1String(kCrLf));
    // Emptied before the send: a line that serves events while it sends
    // may bring the answer in already.
    modem.ModemReply.clear();
    if (!SendText(command.toLatin1() + kCrLf, lpkDial))
        return false;
    int answer = maNone;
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
    if (answer == maNone || answer == maOk)
        return true;  // answered, or the program is ending
    env_.ShowErrorMessage(QStringLiteral("Модем выдал сообщение ") + modem.ModemLine);
    return false;
}

void TLineDialer::DialModem() {
    TModemSettings& modem = Modem();
    if (!(chanels_.Redialing && chanels_.LineDgi == kNoDialOutDevice))
        HangUpModem();
    InstallModemReceiver();
    modem.ModemState = msDialling;
    windows_.ShowWaitWindow(QStringLiteral("Инициализация модема"), true);
    const bool ready = SendModemCommand(modem.ModemIni) && (modem.InitStr.isEmpty() || SendModemCommand(modem.InitStr));
    if (ready && !env_.Terminating()) {
        windows_.CloseWaitWindow();
        link_.SetStatusText(QStringLiteral("Набор номера: ") + modem.Telefon);
        const QByteArray dial = "ATD" + modem.Telefon.toLatin1() + kCrLf;
        for (int attempt = 1; attempt <= modem.RingCount && modem.ModemState == msDialling; ++attempt) {
            env_.Sleep(kAttemptPauseMs);
            windows_.ShowAttemptWindow(attempt, modem.RingCount, static_cast<int>(modem.DialTime / 1000));
            if (!SendText(dial, lpkDial))
                break;
            modem.ModemReply.clear();
            const TAttemptEnd end = AwaitModemAnswer();
            windows_.CloseAttemptWindow();
            if (end == TAttemptEnd::DialEnds)
                break;
        }
    }
    EndModemDial();
}

TLineDialer::TAttemptEnd TLineDialer::AwaitModemAnswer() {
    TModemSettings& modem = Modem();
    TAttemptEnd result = TAttemptEnd::NextAttempt;
    const TWaitEnd end = WaitUntil(modem.DialTime, true, [&] {
        switch (ParseModemReply(modem)) {
        case maConnect:
            modem.ModemState = msConnected;
            result = TAttemptEnd::Connected;
            return true;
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
    if (result == TAttemptEnd::NextAttempt && (end == TWaitEnd::Aborted || env_.Terminating()))
        return TAttemptEnd::DialEnds;
    return result;
}

void TLineDialer::EndModemDial() {
    TModemSettings& modem = Modem();
    if (modem.ModemState != msConnected)
        modem.ModemState = msIdle;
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

void TLineDialer::HangUpModem() {
    TModemSettings& modem = Modem();
    modem.ModemReply.clear();
    InstallModemReceiver();
    windows_.ShowWaitWindow(QStringLiteral("Модем положить трубку"), false);
    modem.ModemState = msHangingUp;
    // The modem takes "+++" as the escape only with guard silence on both
    // sides of it.
    link_.SetStatusText(QStringLiteral("Ожидание перед +++"));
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
    modem.ModemState = msIdle;
    windows_.CloseWaitWindow();
}

// ------------------------------------------------------------- the virtual port

void TLineDialer::DialThroughVirtualPort() {
    TModemSettings& modem = Modem();
    link_.SetReceiver([this](const TLinkPacket& packet) { ApplyLineEvent(Modem(), packet, chanels_.DialSerial); });
    QByteArray command;
    if (modem.Dgi == kNoDialOutDevice) {
        command = (modem.InitStr.isEmpty() ? QByteArray("AT") : modem.InitStr.toLatin1()) + kCrLf;
        command += '\0';
        command += "ATD" + modem.Telefon.toLatin1() + kCrLf;
    } else {
        command = DeviceDigits(modem.Telefon);
    }
    link_.SetStatusText(QStringLiteral("Набор номера: ") + modem.Telefon);
    for (int attempt = 1; attempt <= modem.RingCount; ++attempt) {
        modem.ModemState = msDialling;
        chanels_.DialSerial = NextDialSerial(chanels_.DialSerial);
        windows_.ShowAttemptWindow(attempt, modem.RingCount, static_cast<int>(modem.DialTime / 1000));
        if (!SendText(command, lpkDial, static_cast<uint32_t>(chanels_.DialSerial))) {
            modem.ModemState = msIdle;
            break;
        }
        const TWaitEnd end = WaitUntil(modem.DialTime, true, [&] { return modem.ModemState != msDialling; });
        if (end == TWaitEnd::Aborted || modem.ModemState == msConnected || env_.Terminating())
            break;
        windows_.CloseAttemptWindow();
    }
    windows_.CloseAttemptWindow();
}

void TLineDialer::HangUpThroughVirtualPort() {
    TModemSettings& modem = Modem();
    link_.SetReceiver([this](const TLinkPacket& packet) { ApplyLineEvent(Modem(), packet, chanels_.DialSerial); });
    windows_.ShowWaitWindow(QStringLiteral("Модем положить трубку"), true);
    modem.ModemState = msHangingUp;
    if (SendText({}, lpkHangUp, static_cast<uint32_t>(chanels_.DialSerial)))
        WaitUntil(-1, true, [&] { return modem.ModemState != msHangingUp; });
    windows_.CloseWaitWindow();
}

// ------------------------------------------------------------- the dial-out device

bool TLineDialer::SendDeviceCommand(TLinkPacket& packet) {
    TProtocolSettings timeouts;
    link_.GetTimeouts(timeouts);
    int sendsLeft = timeouts.ReceiptSends;
    for (;;) {
        link_.SetStatusText(QStringLiteral("Передача данных"));
        // Cleared before the send: a line that serves events while it sends
        // may bring the receipt in already.
        chanels_.TicketReceived = false;
        TLinkPacket sent = packet;
        if (!link_.TransmitPacket(sent)) {
            Log(QStringLiteral(": Ошибка передачи данных в порт"));
            return false;
        }
        link_.GetTimeouts(timeouts);
        if (timeouts.ReceiptSends < 1)
            return true;  // this line sends no receipts
        link_.SetStatusText(QStringLiteral("Ожидание квитанции"));
        const TWaitEnd end = WaitUntil(timeouts.ReceiptTimeout, true, [this] { return chanels_.TicketReceived; });
        if (chanels_.TicketReceived)
            return true;
        if (end != TWaitEnd::TimedOut || --sendsLeft <= 0)
            return false;
    }
}

void TLineDialer::DialDevice() {
    TModemSettings& modem = Modem();
    InstallDeviceReceiver();
    TLinkPacket frame = DeviceDialPacket(modem.Dgi, modem.Telefon);
    link_.SetStatusText(QStringLiteral("Набор номера: ") + modem.Telefon);
    for (int attempt = 1; attempt <= modem.RingCount; ++attempt) {
        modem.ModemState = msDialling;
        windows_.ShowAttemptWindow(attempt, modem.RingCount, static_cast<int>(modem.DialTime / 1000));
        modem.ModemReply.clear();
        if (!SendDeviceCommand(frame)) {
            modem.ModemState = msIdle;
            break;
        }
        link_.SetStatusText(QStringLiteral("Ожидание ответа"));
        AwaitDeviceAnswer();
        if (link_.GetAbort() || modem.ModemState == msConnected || env_.Terminating())
            break;
        windows_.CloseAttemptWindow();
    }
    modem.ModemReply.clear();
    windows_.CloseAttemptWindow();
}

TLineDialer::TAttemptEnd TLineDialer::AwaitDeviceAnswer() {
    TModemSettings& modem = Modem();
    TAttemptEnd result = TAttemptEnd::NextAttempt;
    WaitUntil(modem.DialTime, true, [&] {
        switch (ParseDeviceReply(modem)) {
        case kDeviceDial:
            link_.SetStatusText(QStringLiteral("ЛУМС приступил к набору номера"));
            modem.ModemReply.clear();  // the same frame is not taken twice
            return false;
        case kDeviceConnected:
            modem.ModemState = msConnected;
            link_.SetStatusText(QStringLiteral("Соединение установлено"));
            result = TAttemptEnd::Connected;
            return true;
        case kDeviceLineFailure: Log(QStringLiteral(": ЛУМС выдал сообщение \"авария линии\"")); return true;
        case kDeviceBroken: Log(QStringLiteral(": ЛУМС выдал сообщение \"связь разорвана\"")); return true;
        case kDeviceBusy: Log(QStringLiteral(": ЛУМС выдал сообщение \"модем занят\")")); return true;
        default: return false;
        }
    });
    return result;
}

void TLineDialer::HangUpDevice() {
    TModemSettings& modem = Modem();
    InstallDeviceReceiver();
    TLinkPacket frame = DeviceHangUpPacket(modem.Dgi);
    windows_.ShowWaitWindow(QStringLiteral("Модем положить трубку"), true);
    modem.ModemState = msHangingUp;
    modem.ModemReply.clear();
    if (SendDeviceCommand(frame)) {
        link_.SetStatusText(QStringLiteral("Ожидание ответа"));
        WaitUntil(-1, true, [&] { return ParseDeviceReply(modem) == kDeviceBroken; });
    }
    modem.ModemReply.clear();
    windows_.CloseWaitWindow();
}

// ------------------------------------------------------------- the line watch

void TLineDialer::CheckModemLine(const TLinkPacket& packet) {
    if (Modem().ModemState != msConnected)
        return;
    switch (link_.GetDialUp()) {
    case TDialUp::ModemOrDevice:
        if (DeviceLine())
            CheckDeviceLine(packet, QStringLiteral(": Модем ЛУМС разорвал соединение"));
        else
            CheckModemReplyLine(packet);
        return;
    case TDialUp::FarProgram:
        if (IsLineIdleEvent(packet.Kind))
            Modem().ModemState = msLineBroken;
        return;
    case TDialUp::DialOutDevice: CheckDeviceLine(packet, QStringLiteral(": Модем разорвал соединение")); return;
    case TDialUp::None: return;
    }
}

void TLineDialer::CheckModemReplyLine(const TLinkPacket& packet) {
    TModemSettings& modem = Modem();
    AppendModemReply(modem, packet);
    if (ParseModemReply(modem) == maNone)
        return;
    Log(QStringLiteral(": Модем выдал сообщение ") + modem.ModemLine);
    modem.ModemState = msLineBroken;
    modem.ModemReply.clear();
}

void TLineDialer::CheckDeviceLine(const TLinkPacket& packet, const QString& logText) {
    TModemSettings& modem = Modem();
    FeedDevice(packet);
    const int code = ParseDeviceReply(modem);
    if (code != kDeviceLineFailure && code != kDeviceBroken && code != kDeviceBusy)
        return;
    Log(logText);
    modem.ModemState = msLineBroken;
    modem.ModemReply.clear();
}
