/*
 * Carries out the main window's one-shot device commands through the host's link, message boxes
 * and callbacks. Most commands ask the operator first, send one request code through Accepted or
 * SendOnce, and report the answer in a box. Power off and the hot and cold restarts send a single
 * attempt and report the hand-over whatever the outcome. The userware start alone bypasses the
 * link's exchange: it writes its command to the serial port and reports in the link's log.
 */
#include "commands/DeviceCommands.h"

#include "core/SettingsScope.h"
#include "datetime/DeviceClock.h"
#include "events/EventLog.h"
#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

namespace {

// Written to the port as these bytes stand, not as a request code of the link.
const QByteArray kStartUserwareCommand = QByteArrayLiteral("AT^SJRA=a:/KW.jad\r");

}  // namespace

bool TDeviceCommands::Accepted(TRequestCode request) {
    // The request goes with the link's selected state; the caller gets back only whether the
    // answer was accepted.
    const auto response = ExecuteCommand(request, host_.link, *host_.link.GetSelectedState());
    return ResponseAccepted(response.get());
}

void TDeviceCommands::SendOnce(TRequestCode request) {
    // The guard lives only for this call and is given the link's own settings, not a copy.
    TSingleAttempt once(host_.settings);
    Accepted(request);
}

void TDeviceCommands::ReportAccepted(bool accepted, const QString& info, const QString& error) {
    if (accepted)
        host_.messages.ShowInfo(info);
    else
        host_.messages.ShowError(error);
}

// The answer is not reported to the operator.
void TDeviceCommands::GarbageCollection() { Accepted(tc65::kGarbageCollection); }

void TDeviceCommands::PowerOff() {
    // The controller switches off at once and may never answer: the hand-over
    // is reported whatever the outcome.
    SendOnce(tc65::kPowerOff);
    host_.messages.ShowInfo(QStringLiteral("Команда выключения передана устройству."));
}

void TDeviceCommands::HotRestart() {
    if (!host_.messages.AskYesNo(QStringLiteral("Вы уверены, что хотите выполнить горячий перезапуск?")))
        return;
    SendOnce(tc65::kHotRestart);
    host_.messages.ShowInfo(QStringLiteral("Команда горячего перезапуска передана устройству."));
    // The controller is restarting, so the ready indicator is cleared.
    host_.setReadyIndicator(false);
}

void TDeviceCommands::Restart() {
    // No answer comes to a restart, so every further attempt would restart
    // the controller again: one attempt, like the other restarts.
    SendOnce(tc65::kRestart);
}

void TDeviceCommands::TimeSync() { SyncDeviceTime(host_.link, host_.messages); }

void TDeviceCommands::SetEthalon() {
    if (!host_.messages.AskYesNo(
            QStringLiteral("Вы уверены, что хотите принять текущие настройки контроллера в качестве эталонных?")))
        return;
    ReportAccepted(host_.setEthalonSettings(), QStringLiteral("Эталонные настройки приняты."),
                   QStringLiteral("Не удалось принять текущие настройки в качестве эталонных\r"
                                  "(операция не поддерживается с версии 3.0.2)."));
}

void TDeviceCommands::ColdReset() {
    if (!host_.messages.AskYesNo(QStringLiteral("Вы уверены, что хотите выполнить холодный перезапуск?")))
        return;
    // Both questions must be answered yes; a no to either sends nothing.
    if (!host_.messages.AskYesNo(QStringLiteral(
            "Будут приняты заводские настройки. Вы уверены, что всё ещё хотите выполнить холодный перезапуск?")))
        return;
    SendOnce(tc65::kColdReset);
    host_.messages.ShowInfo(QStringLiteral("Команда холодного перезапуска передана устройству."));
    host_.setReadyIndicator(false);
}

void TDeviceCommands::ItvSetTime() {
    // Sent with the link's usual attempts, unlike the restarts, and the answer chooses the
    // message.
    ReportAccepted(Accepted(tc65::kItvSetTime), QStringLiteral("Команда установки времени ИТВ отправлена устройству."),
                   QStringLiteral("Команда установки времени ИТВ отвергнута устройством."));
}

void TDeviceCommands::ToggleSim() {
    // The result is kept because it chooses both the message and whether the ready indicator is
    // cleared.
    const bool accepted = Accepted(tc65::kToggleSim);
    ReportAccepted(accepted, QStringLiteral("Команда переключения SIM-карты отправлена устройству."),
                   QStringLiteral("Команда переключения SIM-карты отвергнута устройством."));
    if (accepted)
        host_.setReadyIndicator(false);
}

void TDeviceCommands::ClearRegistrators() {
    if (!host_.messages.AskYesNo(QStringLiteral("Вы уверены, что хотите очистить все регистраторы?")))
        return;
    // The :: calls the free function of that name, not this member.
    ReportAccepted(::ClearRegistrators(host_.link, host_.messages),
                   QStringLiteral("Команда очистки регистраторов передана устройству."),
                   QStringLiteral("Команда очистки регистраторов отвергнута устройством."));
}

void TDeviceCommands::StartUserware(ISerialCommandPort& port) {
    IControllerLink& link = host_.link;
    // Each failure goes to the link's log and ends the command before anything is written.
    if (!port.ReachesModule()) {
        link.AddLogLine(QStringLiteral("Запуск клиентского ПО возможен только через COM-порт."));
        return;
    }
    // An open port is used as it is; Open is tried only when the port is closed.
    if (!port.IsOpen() && !port.Open()) {
        link.AddLogLine(QStringLiteral("Не удалось проинициализировать COM-порт."));
        return;
    }
    QString error;
    if (port.Write(kStartUserwareCommand, error))
        link.AddLogLine(QStringLiteral("Команда запуска клиентского ПО отправлена устройству."));
    else
        link.AddLogLine(error);
}
