#include "LinkHost.h"

#include "ComServerTransport.h"
#include "HostTrace.h"
#include "NoLineTransport.h"
#include "SerialTransport.h"
#include "TcpTransport.h"
#include "VirtualPortTransport.h"

#include "protocol/SimpleProtocol.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int kLogLevel = 1;

// The buttons that must stay still while a request runs.
constexpr std::initializer_list<TToolButton> kRequestButtons = {
    TToolButton::Refresh, TToolButton::Write, TToolButton::Save, TToolButton::Print, TToolButton::Preview};

}  // namespace

void ChooseReceiptWait(TReceiptWait wait, bool receiptsOff, TProtocolSettings& settings) {
    // No sends at all means no receipts, not one wait of no time that
    // would fail every exchange.
    if (wait == TReceiptWait::OneLongWait && settings.ReceiptSends > 0) {
        settings.ReceiptTimeout = settings.ReceiptSends * settings.ReceiptTimeout;
        settings.ReceiptSends = 1;
    } else if (wait != TReceiptWait::PerFrame || receiptsOff) {
        settings.ReceiptSends = -1;
        settings.ReceiptTimeout = 0;
    }
}

TLinkHost::TLinkHost(ILinkHostUi& ui, ILinkEnvironment& environment) : ui_(ui), env_(environment) {
    CreateProtocolObject();
    SetExchangeStep(nullptr);
    // One line per port type; a port type not listed has the no-line one.
    ILinkTransportHost& lineHost = *this;
    auto serial = std::make_unique<TSerialTransport>(lineHost, ports_.Serial, std::make_unique<TQtSerialPort>());
    serial_ = serial.get();
    transports_[TPortType::Serial] = std::move(serial);
    transports_[TPortType::Tcp] = std::make_unique<TTcpTransport>(lineHost, lineTarget_);
    transports_[TPortType::VirtualClient] =
        std::make_unique<TVirtualPortTransport>(lineHost, ports_.Virtual, TVirtualPort::TRole::Client);
    transports_[TPortType::VirtualServer] =
        std::make_unique<TVirtualPortTransport>(lineHost, ports_.Virtual, TVirtualPort::TRole::Server);
    transports_[TPortType::ComServer] = std::make_unique<TComServerTransport>(lineHost, ports_.ComServer);
    noLine_ = std::make_unique<TNoLineTransport>();
    QObject::connect(&clockTimer_, &QTimer::timeout, [this] { OnClockTick(); });
    clockTimer_.start(kClockIntervalMs);
}

TLinkHost::~TLinkHost() = default;

TSelectedState* TLinkHost::GetSelectedState() { return &state_.SelectedState; }

// A route being set up serves events while it dials: for auto-poll and for
// a request started meanwhile the link is busy then too.
bool TLinkHost::GetBusy() { return state_.LinkBusy || settingUpRoute_ || state_.DialWaitDepth > 0; }

void TLinkHost::SetBusy(bool value) {
    state_.LinkBusy = value;
    if (!value)
        for (const auto& [portType, line] : transports_)
            line->ExchangeEnded();
}

void TLinkHost::SetStatusText(const QString& text) { ui_.SetStatusText(text); }

void TLinkHost::AddLogLine(const QString& text) {
    const QDateTime now = env_.Now();
    ui_.AddLog(kLogLevel,
               QStringLiteral("%1 %2 — %3")
                   .arg(now.toString(QStringLiteral("dd.MM.yyyy")), now.toString(QStringLiteral("HH:mm:ss")), text));
}

void TLinkHost::GetErrorText(uint16_t code, QString& text) { text = ControllerErrorText(code); }

void TLinkHost::SetProgress(int percent) { ui_.SetProgressPosition(std::clamp(percent, 0, 100)); }

bool TLinkHost::GetAbort() { return state_.LinkAbort; }

void TLinkHost::SetAbort(bool value) {
    // A cancel left over from the last request stops auto-poll before the
    // next request goes on. The Stop command may itself set the abort flag
    // through this operation; that nested call must not run it again.
    if (state_.LinkAbort && !runningStopCommand_) {
        runningStopCommand_ = true;
        ui_.RunStopCommand();
        runningStopCommand_ = false;
    }
    state_.LinkAbort = value;
}

bool TLinkHost::GetClosing() { return state_.LinkClosing; }

void TLinkHost::GetTimeouts(TProtocolSettings& settings) {
    settings = state_.ProtocolSettings;
    ChooseReceiptWait(LineAbilities().AwaitedReceipts, ports_.ReceiptsOff, settings);
}

TDevicePassword* TLinkHost::GetPasswordPtr() { return &state_.DevicePassword; }

int TLinkHost::OpenChannel(const TStancDescription& station, const TSimpleOrbelineQuery& query, TDataReceiv& answer) {
    answer.Data.assign(1, 0);
    answer.Result = 0;
    // A request started from an event served while another one waits must
    // leave the running request alone: its route, its commands and its flags.
    if (state_.LinkBusy) {
        qCDebug(lcHost) << "request refused: another request is running";
        return ocNoAnswer;
    }
    if (GetBusy()) {
        qCDebug(lcHost) << "request refused: a route is being set up or a line dialled";
        return ocNoAnswer;
    }

    TStancDescription routed = station;
    settingUpRoute_ = true;
    const bool routeOpened = routeSetup_->OpenRoute(routed);
    settingUpRoute_ = false;
    if (!routeOpened) {
        qCDebug(lcHost) << "request refused: no route to station" << station.Id;
        ui_.ShowErrorMessage(QStringLiteral("Не удалось создать канал до контроллера!"));
        ui_.RunStopCommand();
        return ocFailed;
    }

    AimLineAt(routed);
    state_.LineLost = false;
    EnableRequestCommands(false);
    const int result = RunExchanges(routed, query, answer);
    requestTarget_.reset();
    const bool autoPoll = state_.SelectedState.AutoPoll;
    if (!(autoPoll && ui_.ContinuousButtonDown()))
        EnableRequestCommands(true);
    if (result < 0 && result != ocLineLost && !autoPoll)
        ui_.RunStopCommand();

    answer.Result = static_cast<int32_t>(answer.Data.size()) - 1;
    state_.LinkAbort = false;
    state_.LineLost = false;
    return result;
}

int TLinkHost::RunExchanges(const TStancDescription& station, const TSimpleOrbelineQuery& query, TDataReceiv& answer) {
    // A request that expects no answer ends its exchange once delivered, with
    // nothing to tell a delivery from a loss: repeating it would carry out a
    // restart or a power-off again.
    const int attempts = query.AnswerExpected ? state_.ProtocolSettings.DataAttempts : 1;
    for (int made = 1;; ++made) {
        exchangeTimeout_.clear();
        exchangeStep_(station, query, answer);
        SetStatusText(QString());
        SetProgress(0);
        if (state_.LinkAbort)
            return state_.LineLost ? ocLineLost : ocAborted;
        if (answer.Result < 0)
            return ocFailed;
        if (answer.Result > 0)
            return ocAnswered;
        if (made >= attempts) {
            ReportTimeout(station, made);
            return ocNoAnswer;
        }
    }
}

// Every other failure of an exchange has said why (a log line, a box); a
// controller that never answered would leave nothing once the attempts are
// used up: its last time-out stays in the status bar and goes to the log.
void TLinkHost::ReportTimeout(const TStancDescription& station, int attempts) {
    if (exchangeTimeout_.isEmpty())
        return;
    qCDebug(lcHost) << "no answer from station" << station.Id << "after" << attempts << "attempts";
    SetStatusText(exchangeTimeout_);
    AddLogLine(DateTimeToLogText(env_.Now()) +
               QStringLiteral(": %1), попыток: %2").arg(exchangeTimeout_, QString::number(attempts)));
}

void TLinkHost::EnableRequestCommands(bool enabled) {
    ui_.EnableViewCommands(enabled);
    // Auto-poll owns Stop and AutoPoll while it runs.
    if (!state_.SelectedState.AutoPoll) {
        ui_.SetToolButtonEnabled(TToolButton::Stop, !enabled);
        ui_.SetToolButtonEnabled(TToolButton::AutoPoll, enabled);
    }
    for (const TToolButton button : kRequestButtons)
        ui_.SetToolButtonEnabled(button, enabled);
}

bool TLinkHost::AskPassword(bool force) {
    TDevicePassword& password = state_.DevicePassword;
    if (password.Entered && !force)
        return true;
    ui_.RunPasswordDialog(password);
    return password.Entered;
}

void TLinkHost::GetPathCollection(TPathCollection& paths) { paths = state_.PathCollection; }

void TLinkHost::SetHostEnabled(bool value) { ui_.SetHostEnabled(value); }

TDialUp TLinkHost::GetDialUp() { return LineAbilities().DialUp; }

TModemSettings* TLinkHost::GetModemSettings() { return &state_.ModemSettings; }

void TLinkHost::SetReceiver(TPacketReceiver receiver) { receiver_ = std::move(receiver); }

TSimpleProtocolObject& TLinkHost::CreateProtocolObject() {
    protocol_ = std::make_unique<TSimpleProtocolObject>(*this, env_);
    return *protocol_;
}

void TLinkHost::SetExchangeStep(TExchangeStep step) {
    if (!step)
        step = [this](const TStancDescription& station, const TSimpleOrbelineQuery& query, TDataReceiv& answer) {
            protocol_->Exchange(station, query, answer);
            exchangeTimeout_ = protocol_->TimeoutText();
        };
    exchangeStep_ = std::move(step);
}

void TLinkHost::SetRouteSetup(IRouteSetup* routeSetup) { routeSetup_ = routeSetup ? routeSetup : &directRoute_; }

void TLinkHost::HangUp() {
    routeSetup_->CloseRoute();
    Transport().HungUp();
}
