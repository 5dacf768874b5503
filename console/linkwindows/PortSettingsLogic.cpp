/*
 * Carries the link host's port and modem settings to the dialog's values and back.
 * PortDialogValues turns stored numbers into text and codes into item indices, clamped to the
 * items the combos have. PortDialogRefusal checks, in turn, control characters in the text fields,
 * a blank port name, each number field against its range in table order, and the IP port.
 * TakeBackPortDialogValues converts back and relies on that check having passed. ApplyPortSettings
 * orders the whole command: values out, dialog, then hang-up, close, take-back and reopen.
 */
#include "PortSettingsLogic.h"

#include "DeskSettings.h"
#include "host/LinkHost.h"

#include <algorithm>
#include <limits>

namespace {

// The dialog's transport items and the port types they stand for.
int TransportItem(TPortType portType) {
    switch (portType) {
    case TPortType::VirtualClient:
    // Both virtual port types share item 1; the role combo tells them apart on the way back.
    case TPortType::VirtualServer: return 1;
    case TPortType::ComServer: return 2;
    case TPortType::Tcp: return 3;
    // Serial and any other port type show as the COM port item.
    default: return 0;
    }
}

TPortType PortType(int transportItem, int virtualRole) {
    switch (transportItem) {
    // Only role 1 gives the server; any other role value gives the client.
    case 1: return virtualRole == 1 ? TPortType::VirtualServer : TPortType::VirtualClient;
    case 2: return TPortType::ComServer;
    case 3: return TPortType::Tcp;
    // Item 0 and any unknown index give the serial port.
    default: return TPortType::Serial;
    }
}

// A number field and the values it may hold.
struct TNumberField {
    const char16_t* Name;
    // Pointer to the member that holds the field's text, read as values.*Text.
    QString TPortDialogValues::*Text;
    qint64 Min;
    qint64 Max;
};

// Checked in this order, so a refusal names the first bad field of this list. "№ порта" allows
// 1..256 because the shown number is the stored one plus 1; taken back it is 0..255 and fits the
// uint8_t.
const TNumberField kNumberFields[] = {
    {u"Скорость", &TPortDialogValues::Speed, kLowestBaudRate, kHighestBaudRate},
    {u"Номер порта", &TPortDialogValues::VirtualPortNumber, 0, std::numeric_limits<int32_t>::max()},
    {u"Тип пакетов", &TPortDialogValues::VirtualPacketKind, 0, 255},
    {u"Резерв", &TPortDialogValues::VirtualReserve, 0, std::numeric_limits<uint32_t>::max()},
    {u"№ порта", &TPortDialogValues::ComServerPort, 1, 256},
};

// Text fields go into the settings file and, for the initialisation string,
// to the modem: a line break or another control character would end the
// line there and start another.
struct TTextField {
    const char16_t* Name;
    QString TPortDialogValues::*Text;
};

const TTextField kTextFields[] = {
    {u"Имя порта", &TPortDialogValues::PortName},
    {u"Строка инициализации", &TPortDialogValues::InitString},
    {u"Имя компьютера", &TPortDialogValues::MachineName},
    {u"Адрес", &TPortDialogValues::IpAddress},
};

std::optional<qint64> Number(const QString& text) {
    bool ok = false;
    // Spaces around the number are dropped; empty or non-numeric text gives nothing.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

qint64 NumberOf(const TPortDialogValues& values, QString TPortDialogValues::*field) {
    // The 0 is used only for text that did not parse, which PortDialogRefusal refuses before any
    // take-back.
    return Number(values.*field).value_or(0);
}

bool HasControlCharacter(const QString& text) {
    // Codes below 0x20 include line feed, carriage return and tab; 0x7F is DEL.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QString Refusal(const char16_t* field, const QString& why) {
    return QStringLiteral("Поле \"%1\": %2").arg(QString::fromUtf16(field), why);
}

}  // namespace

TPortDialogValues PortDialogValues(const TPortSettings& ports, const TModemSettings& modem) {
    TPortDialogValues v;
    v.Transport = TransportItem(ports.PortType);
    v.PortName = ports.Serial.Port;
    v.Speed = QString::number(ports.Serial.BaudRate);
    // Stored values outside the combos are clamped to an item: 9 data bits shows as item 3 (8
    // bits), 4 or fewer as item 0.
    v.DataItem = std::clamp(ports.Serial.Databits - 5, 0, 3);
    v.ParityItem = std::clamp(ports.Serial.Parity, 0, 4);
    v.StopItem = std::clamp(ports.Serial.Stopbits, 0, 2);
    v.InitString = modem.ModemIni;
    v.CarrierDetect = modem.bCarrierDetect;
    v.ReceiptsOff = ports.ReceiptsOff;
    v.VirtualPortNumber = QString::number(ports.Virtual.PortNumber);
    // A virtual port type decides the role; for other types the stored role is shown, so switching
    // to the virtual page starts from it.
    v.VirtualRole = ports.PortType == TPortType::VirtualServer   ? 1
                    : ports.PortType == TPortType::VirtualClient ? 0
                                                                 : ports.Virtual.Role;
    v.VirtualPacketKind = QString::number(ports.Virtual.PacketKind);
    v.VirtualReserve = QString::number(ports.Virtual.Reserve);
    v.MachineName = ports.ComServer.MachineName;
    // Stored 0 shows as "1"; TakeBackPortDialogValues subtracts the 1 again.
    v.ComServerPort = QString::number(int(ports.ComServer.PortNumber) + 1);
    v.IpAddress = ports.Net.IPAddress;
    v.IpPort = ports.Net.IPPort;
    return v;
}

std::optional<QString> PortDialogRefusal(const TPortDialogValues& values) {
    // Every text field is checked, including those of pages not chosen, since all of them are
    // written back.
    for (const TTextField& field : kTextFields)
        if (HasControlCharacter(values.*field.Text))
            return Refusal(field.Name, QStringLiteral("недопустимые символы (перевод строки или управляющий символ)"));
    // A name that is only spaces counts as blank; this holds whichever transport is chosen.
    if (values.PortName.trimmed().isEmpty())
        return Refusal(u"Имя порта", QStringLiteral("не задано имя порта"));
    for (const TNumberField& field : kNumberFields) {
        const std::optional<qint64> value = Number(values.*field.Text);
        if (!value)
            return Refusal(field.Name, QStringLiteral("\"%1\" не является целым числом").arg(values.*field.Text));
        if (*value < field.Min || *value > field.Max)
            return Refusal(field.Name, QStringLiteral("допустимы значения от %1 до %2").arg(field.Min).arg(field.Max));
    }
    // The form's spin box already keeps this range; the check covers values built elsewhere.
    if (values.IpPort < 0 || values.IpPort > 65535)
        return Refusal(u"Порт", QStringLiteral("допустимы значения от 0 до 65535"));
    return std::nullopt;
}

void TakeBackPortDialogValues(const TPortDialogValues& values, TPortSettings& ports, TModemSettings& modem) {
    ports.PortType = PortType(values.Transport, values.VirtualRole);
    // Trimmed, so " COM3 " is stored as "COM3".
    ports.Serial.Port = values.PortName.trimmed();
    ports.Serial.BaudRate = static_cast<int32_t>(NumberOf(values, &TPortDialogValues::Speed));
    // Item 3 gives 8 data bits.
    ports.Serial.Databits = values.DataItem + 5;
    ports.Serial.Parity = values.ParityItem;
    ports.Serial.Stopbits = values.StopItem;
    modem.ModemIni = values.InitString;
    modem.bCarrierDetect = values.CarrierDetect;
    ports.ReceiptsOff = values.ReceiptsOff;
    ports.Virtual.PortNumber = static_cast<int32_t>(NumberOf(values, &TPortDialogValues::VirtualPortNumber));
    ports.Virtual.Role = static_cast<uint8_t>(values.VirtualRole);
    ports.Virtual.PacketKind = static_cast<uint8_t>(NumberOf(values, &TPortDialogValues::VirtualPacketKind));
    ports.Virtual.Reserve = static_cast<uint32_t>(NumberOf(values, &TPortDialogValues::VirtualReserve));
    // "1" becomes 0 and "256" becomes 255.
    ports.ComServer.PortNumber = static_cast<uint8_t>(NumberOf(values, &TPortDialogValues::ComServerPort) - 1);
    ports.ComServer.MachineName = values.MachineName;
    ports.Net.IPAddress = values.IpAddress;
    ports.Net.IPPort = values.IpPort;
}

void ApplyPortSettings(TLinkHost& host, const TPortDialogRunner& runDialog) {
    const std::optional<TPortDialogValues> confirmed =
        runDialog(PortDialogValues(host.PortSettings(), host.State().ModemSettings));
    // A cancelled dialog leaves the port open and every setting as it was.
    if (!confirmed)
        return;
    // A connected modem line is hung up before the port closes; the port is closed before the
    // settings change, so OpenPort uses the new ones.
    if (host.State().ModemSettings.ModemState == msConnected)
        host.HangUp();
    host.ClosePort();
    TakeBackPortDialogValues(*confirmed, host.PortSettings(), host.State().ModemSettings);
    host.OpenPort();
}
