// The port settings dialog ("Настройка порта") without its widgets: the
// link host's transport settings as the dialog's controls hold them, the
// check of every field before anything is taken back, and the way back.
// ApplyPortSettings runs the whole command: the dialog, then on "Ok" the
// hang-up of a connected modem line, closing the port, the new settings and
// opening the chosen transport.
#pragma once

#include "core/LinkRecords.h"
#include "host/PortSettings.h"

#include <QString>

#include <functional>
#include <optional>

class TLinkHost;

// The controls' contents; numbers the operator types stay text until taken back.
struct TPortDialogValues {
    int Transport = 0;          // "Рабочий порт": 0 COM port, 1 virtual port, 2 COM server, 3 TCP/IP
    QString PortName;           // "Имя порта"
    QString Speed;              // "Скорость"
    int DataItem = 3;           // "Бит данных": data bits - 5
    int ParityItem = 0;         // "Контроль": the parity code
    int StopItem = 0;           // "Стоп биты": the stop-bit code
    QString InitString;         // "Строка инициализации"
    bool CarrierDetect = true;  // "Проверять сигнал CarrierDetect"
    bool ReceiptsOff = false;   // "Обмен данными без квитирования"
    QString VirtualPortNumber;  // "Номер порта"
    int VirtualRole = 0;        // "Тип подключения": 0 client, 1 server
    QString VirtualPacketKind;  // "Тип пакетов"
    QString VirtualReserve;     // "Резерв"
    QString MachineName;        // "Имя компьютера"
    QString ComServerPort;      // "№ порта": the server's port number + 1
    QString IpAddress;          // "Адрес"
    int IpPort = 0;             // "Порт"

    bool operator==(const TPortDialogValues&) const = default;
};

TPortDialogValues PortDialogValues(const TPortSettings& ports, const TModemSettings& modem);

// The first field that cannot be taken back, as a text for the operator
// naming it; nothing when every field is good.
std::optional<QString> PortDialogRefusal(const TPortDialogValues& values);

// Takes every value back; the values must have passed PortDialogRefusal.
void TakeBackPortDialogValues(const TPortDialogValues& values, TPortSettings& ports, TModemSettings& modem);

// Shows the dialog through runDialog (the confirmed values, or nothing when
// cancelled) and applies what was confirmed.
using TPortDialogRunner = std::function<std::optional<TPortDialogValues>(const TPortDialogValues&)>;
void ApplyPortSettings(TLinkHost& host, const TPortDialogRunner& runDialog);
