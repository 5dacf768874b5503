// The one-shot device commands of the main window: restarts, power off, SIM
// switch, time commands, reference settings, clearing the registrators and
// the userware start over the serial port. Each goes straight to the
// controller with the link's selected state, without a window.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "messages/TC65Requests.h"

#include <QByteArray>

#include <functional>

// The serial line that the userware start writes to directly.
class ISerialCommandPort {
public:
    virtual ~ISerialCommandPort() = default;
    // The link's line ends at the module's own serial interface, where the
    // command reaches the module while no userware runs.
    virtual bool ReachesModule() = 0;
    virtual bool IsOpen() = 0;
    virtual bool Open() = 0;
    // False with a reason when the bytes could not be written.
    virtual bool Write(const QByteArray& bytes, QString& error) = 0;
};

struct TDeviceCommandHost {
    IControllerLink& link;
    IMessageBoxes& messages;
    TProtocolSettings& settings;  // the link's own settings, not a copy
    std::function<void(bool ready)> setReadyIndicator;
    std::function<bool()> setEthalonSettings;  // the parameter window's command 3/8
};

class TDeviceCommands {
public:
    explicit TDeviceCommands(TDeviceCommandHost host) : host_(std::move(host)) {}

    void GarbageCollection();                      // "Сборка мусора"
    void PowerOff();                               // "Выключение"
    void HotRestart();                             // "Горячий перезапуск"
    void Restart();                                // "Перезагрузка"
    void TimeSync();                               // "Синхронизация по серверам"
    void SetEthalon();                             // "Принять параметры как эталонные"
    void ColdReset();                              // "Холодный перезапуск"
    void ItvSetTime();                             // "Установка времени на ИТВ"
    void ToggleSim();                              // "Переключение SIM-карты"
    void ClearRegistrators();                      // "Очистка регистраторов"
    void StartUserware(ISerialCommandPort& port);  // "Запуск (только через COM-порт)"

private:
    bool Accepted(TRequestCode request);
    void SendOnce(TRequestCode request);
    void ReportAccepted(bool accepted, const QString& info, const QString& error);

    TDeviceCommandHost host_;
};
