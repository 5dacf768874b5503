// The openers of the device windows behind the main window's commands. Each
// reads what its window needs from the controller and opens the window in
// the frame, as its command asks; the command table calls them. A new
// window is one opener here and one row in the table.
#pragma once

#include "datetime/DeviceClock.h"
#include "devices/DeviceWindow.h"
#include "host/LinkHost.h"
#include "service/PeriodicRestartLogic.h"

#include "DeskSettings.h"
#include "MessageBoxes.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct TParamsEnvironment;

struct TOpenerSettings {
    bool ServiceRows = true;  // the parameter window shows its service rows unless "DisableExclusive"
    QString SupportPage;      // the contact page the newer-userware warning names
    std::vector<TGprsProfileSetting> GprsProfiles = DefaultGprsProfiles();  // the GPRS editor's profiles
};

class TWindowOpeners {
public:
    TWindowOpeners(QMdiArea& frame, TLinkHost& host, IMessageBoxes& boxes);

    void SetSettings(TOpenerSettings settings) { settings_ = std::move(settings); }
    const TOpenerSettings& Settings() const { return settings_; }

    void DateTime();        // "Дата и время"
    void ItvTime();         // "Дата и время на ИТВ"
    void Params();          // "Параметры и статистика"
    void ChangePassword();  // "Смена пароля"
    void DiscretsIn();      // "Дискретные вводы"
    void DiscretsOut();     // "Дискретные выводы"
    void AtCommands();      // "AT-команды"
    void Events(const QString& caption, const std::vector<uint8_t>& registrators);  // "Регистраторы"
    void Trend(uint8_t paramId);                                                    // "Тренды"
    void UserwareUpdate();  // "Удалённое обновление"
    void Channels();        // "Состояние каналов"
    void QuickStand();      // "Экспресс-параметрирование для стенда"
    // "Периодический перезапуск": with the main window's ready indicator.
    void PeriodicalRestart(const TReadyIndicator& ready);
    void DebugInfo();      // "Информация о состоянии"
    void OutLightening();  // "АСУ НО"
    void AsunoShedule();   // "АСУ НО Расписание"
    // "Маршрут": the route list of the selected station; the route button's
    // new caption, or nothing when the table could not be read (said).
    std::optional<QString> Route();

private:
    TDeviceWindowContext Context() { return {host_, boxes_}; }
    // The link's own settings, for the windows that change them for one request.
    TProtocolSettings& LinkSettings() { return host_.State().ProtocolSettings; }
    TParamsEnvironment ParamsEnvironment();

    QMdiArea& frame_;
    TLinkHost& host_;
    IMessageBoxes& boxes_;
    TSystemLocalClock clock_;
    TOpenerSettings settings_;
    // The program's one restart deadline, shared by the periodic-restart windows.
    TRestartDeadline restartDeadline_;
};
