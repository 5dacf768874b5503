/*
 * Reads every section of the settings file into TDeskSettings and writes part of it back. Most
 * section readers start from a default-built struct of their section, so a key the file lacks
 * keeps that struct's default. Only ReadComPort, through ReadBaudRate, adds lines to the settings'
 * Refused list. Seconds in the file become milliseconds here, and integers that fill a byte field
 * keep only their low byte.
 */
#include "DeskSettings.h"

#include "PlatformTrace.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Seconds times 1000 in floating point: a large number of seconds must not
// wrap round into a negative time-out.
double SecondsToMs(int32_t seconds) { return static_cast<double>(seconds) * 1000.0; }

// Truncates toward zero: the default dial time of 200000 ms is offered to the file as 200 seconds,
// and 1500 ms would be offered as 1.
int32_t MsToSeconds(double ms) { return static_cast<int32_t>(ms / 1000.0); }

// A list for one drop-down; a larger count is a damaged file.
constexpr int32_t kMaxGprsProfiles = 100;

// Only the low eight bits survive: 257 becomes 1 and -1 becomes 255.
uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

// Backslashes become "/" before the path is made absolute, so a value of Data\Tables is read as
// the Tables folder inside Data, counted from the current folder; cleanPath then drops "." and
// ".." parts.
QString AbsoluteFolder(QString folder) {
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

TDeskSettings::TView ReadView(const TIniFile& ini) {
    const TDeskSettings::TView d;
    const auto s = u"View";
    // The values follow the order of TView's fields (Left, Top, Height, Width, Maximize), which
    // the braces fill in turn.
    return {ini.ReadInteger(s, u"Left", d.Left), ini.ReadInteger(s, u"Top", d.Top),
            ini.ReadInteger(s, u"Height", d.Height), ini.ReadInteger(s, u"Width", d.Width),
            ini.ReadBool(s, u"Maximize", d.Maximize)};
}

// The speed the file names, or the default with a line in refused: the
// serial port would run at another speed than the one shown.
int32_t ReadBaudRate(const TIniFile& ini, QStringView section, int32_t fallback, QStringList& refused) {
    const auto key = u"BaudRate";
    // A missing key takes the default without a Refused line; only a key that is present but
    // unusable is reported.
    if (!ini.ValueExists(section, key))
        return fallback;
    // Text that is no number reads as 0, which the range check refuses, so the Refused line shows
    // the raw text from ReadString; for example BaudRate=10 gives a line and 9600.
    const int32_t rate = ini.ReadInteger(section, key, 0);
    if (IsValidBaudRate(rate))
        return rate;
    refused << QStringLiteral("Configurators.ini, [%1] %2=%3: недопустимая скорость порта (от %4 до %5), принята %6")
                   .arg(section, QStringView(key), ini.ReadString(section, key, QString()))
                   .arg(kLowestBaudRate)
                   .arg(kHighestBaudRate)
                   .arg(fallback);
    return fallback;
}

TDeskSettings::TComPort ReadComPort(const TIniFile& ini, QStringList& refused) {
    const TDeskSettings::TComPort d;
    const auto s = u"COMPORT";
    TDeskSettings::TComPort r;
    r.Port = ini.ReadString(s, u"Port", d.Port);
    r.BaudRate = ReadBaudRate(ini, s, d.BaudRate, refused);
    r.Stopbits = ini.ReadInteger(s, u"Stopbits", d.Stopbits);
    r.Parity = ini.ReadInteger(s, u"Parity", d.Parity);
    r.Databits = ini.ReadInteger(s, u"Databits", d.Databits);
    r.ModemIni = ini.ReadString(s, u"ModemIni", d.ModemIni);
    r.bCarrierDetect = ini.ReadBool(s, u"bCarrierDetect", d.bCarrierDetect);
    // The file gives these time-outs in seconds, possibly fractional: the default 1000 ms is
    // offered as 1, and a value of 2.5 becomes 2500 ms.
    r.CDTimeoutMs = ini.ReadFloat(s, u"CDTimeout", d.CDTimeoutMs / 1000) * 1000;
    r.ATTimeoutMs = ini.ReadFloat(s, u"ATTimeout", d.ATTimeoutMs / 1000) * 1000;
    r.CommTicketOff = ini.ReadBool(s, u"CommTicketOff", d.CommTicketOff);
    return r;
}

TDeskSettings::TVirtualPort ReadVirtualPort(const TIniFile& ini) {
    const TDeskSettings::TVirtualPort d;
    const auto s = u"VIRTUALPORT";
    // Brace order matches TVirtualPort: number, type, packet type, reserve; the two byte fields
    // are cut to their low byte.
    return {ini.ReadInteger(s, u"vPortNum", d.vPortNum), LowByte(ini.ReadInteger(s, u"vPortTyp", d.vPortTyp)),
            LowByte(ini.ReadInteger(s, u"vPortPacketTyp", d.vPortPacketTyp)),
            ini.ReadInteger(s, u"vPortRezerv", d.vPortRezerv)};
}

TDeskSettings::TComServer ReadComServer(const TIniFile& ini) {
    const TDeskSettings::TComServer d;
    const auto s = u"COMSERVER";
    // ClientLibrary is read here but never written back by WriteDeskSettings.
    return {LowByte(ini.ReadInteger(s, u"COMPortNum", d.COMPortNum)), ini.ReadString(s, u"MashineName", d.MashineName),
            ini.ReadString(s, u"ClientLibrary", d.ClientLibrary)};
}

TDeskSettings::TOthers ReadOthers(const TIniFile& ini) {
    const TDeskSettings::TOthers d;
    const auto s = u"Others";
    TDeskSettings::TOthers r;
    r.GlobalPortTyp = LowByte(ini.ReadInteger(s, u"GlobalPortTyp", d.GlobalPortTyp));
    r.RingCount = ini.ReadInteger(s, u"RingCount", d.RingCount);
    r.DialTimeMs = SecondsToMs(ini.ReadInteger(s, u"DialTime", MsToSeconds(d.DialTimeMs)));
    r.TimeOutTicketMs = SecondsToMs(ini.ReadInteger(s, u"TimeOutTicket", MsToSeconds(d.TimeOutTicketMs)));
    r.TimeOutDataMs = SecondsToMs(ini.ReadInteger(s, u"TimeOutData", MsToSeconds(d.TimeOutDataMs)));
    r.NPovtorData = ini.ReadInteger(s, u"NPovtorData", d.NPovtorData);
    r.NPovtorTicket = ini.ReadInteger(s, u"NPovtorTicket", d.NPovtorTicket);
    r.DisableExclusive = ini.ReadBool(s, u"DisableExclusive", d.DisableExclusive);
    r.AsunoMode = ini.ReadBool(s, u"AsunoMode", d.AsunoMode);
    r.LogListBox = ini.ReadBool(s, u"LogListBox", d.LogListBox);
    r.NRefreshSave = ini.ReadBool(s, u"NRefreshSave", d.NRefreshSave);
    r.ErrorDialog = ini.ReadBool(s, u"ErrorDialog", d.ErrorDialog);
    // A password is a number from 0 up; anything else cannot be entered.
    int32_t password = ini.ReadInteger(s, u"DefaultPassword", d.DefaultPassword);
    // For instance DefaultPassword=-3 gives the default, while 0 is kept.
    r.DefaultPassword = password >= 0 ? password : d.DefaultPassword;
    return r;
}

// Profiles without a name are left out; a missing profile text is an
// empty access point, which the GPRS value check refuses when written.
std::vector<TGprsProfileSetting> ReadGprsProfiles(const TIniFile& ini) {
    const auto s = u"GprsProfiles";
    // A count of 0 or less runs the loop not at all and so yields the defaults.
    const int32_t count = ini.ReadInteger(s, u"Count", 0);
    // A count above 100 is traced once, and only Name1 to Name100 are read; for example Count=150
    // reads the first 100.
    if (count > kMaxGprsProfiles)
        qCDebug(lcPlatform) << "GPRS profiles: only the first" << kMaxGprsProfiles << "of" << count << "read";
    std::vector<TGprsProfileSetting> profiles;
    for (int32_t i = 1; i <= count && i <= kMaxGprsProfiles; ++i) {
        const QString name = ini.ReadString(s, QStringLiteral("Name%1").arg(i), QString());
        // An empty name skips its index without shifting the others: Count=3 with Name2 missing
        // gives two profiles, from indexes 1 and 3.
        if (!name.isEmpty())
            profiles.push_back({name, ini.ReadString(s, QStringLiteral("Profile%1").arg(i), QString())});
    }
    // An empty result, from any cause, gives the defaults rather than an empty list.
    return profiles.empty() ? DefaultGprsProfiles() : profiles;
}

}  // namespace

std::vector<TGprsProfileSetting> DefaultGprsProfiles() {
    return {
        {QStringLiteral("МТС Центр"), QStringLiteral("kqv:kqv@internet.mts.ru")},
        {QStringLiteral("Билайн Центр"), QStringLiteral("drumfox:drumfox@internet.beeline.ru")},
        {QStringLiteral("Мегафон Центр"), QStringLiteral("zyw:zyw@internet")},
        {QStringLiteral("TELE2 Центр"), QStringLiteral("internet.tele2.ru")},
    };
}

// Both bounds are inclusive: 50 and 4000000 pass, 49 does not.
bool IsValidBaudRate(int64_t rate) { return rate >= kLowestBaudRate && rate <= kHighestBaudRate; }

QString DeskSettingsPath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("Configurators.ini"));
}

// Sections are read in turn into a fresh struct; only ReadComPort appends to Refused.
TDeskSettings ReadDeskSettings(const TIniFile& ini, const QString& programFolder) {
    TDeskSettings settings;
    settings.View = ReadView(ini);
    settings.ComPort = ReadComPort(ini, settings.Refused);
    settings.VirtualPort = ReadVirtualPort(ini);
    settings.ComServer = ReadComServer(ini);
    // Without a ConfigDB key the default is the Data folder inside the program folder, which is
    // then made absolute like any value.
    settings.ConfigDB =
        AbsoluteFolder(ini.ReadString(u"Path", u"ConfigDB", QDir(programFolder).filePath(QStringLiteral("Data"))));
    settings.Others = ReadOthers(ini);
    settings.GprsProfiles = ReadGprsProfiles(ini);
    return settings;
}

void WriteDeskSettings(TIniFile& ini, const TDeskSettings& settings) {
    const auto& view = settings.View;
    ini.WriteBool(u"View", u"Maximize", view.Maximize);
    if (!view.Maximize) {
        ini.WriteInteger(u"View", u"Left", view.Left);
        ini.WriteInteger(u"View", u"Top", view.Top);
        ini.WriteInteger(u"View", u"Height", view.Height);
        ini.WriteInteger(u"View", u"Width", view.Width);
    }
    const auto& com = settings.ComPort;
    // Keys not written here, such as the time-outs, counts, password and profiles, keep whatever
    // text the file already has.
    ini.WriteString(u"COMPORT", u"Port", com.Port);
    ini.WriteInteger(u"COMPORT", u"BaudRate", com.BaudRate);
    ini.WriteInteger(u"COMPORT", u"Stopbits", com.Stopbits);
    ini.WriteInteger(u"COMPORT", u"Parity", com.Parity);
    ini.WriteInteger(u"COMPORT", u"Databits", com.Databits);
    ini.WriteString(u"COMPORT", u"ModemIni", com.ModemIni);
    ini.WriteBool(u"COMPORT", u"bCarrierDetect", com.bCarrierDetect);
    ini.WriteBool(u"COMPORT", u"CommTicketOff", com.CommTicketOff);
    const auto& virt = settings.VirtualPort;
    ini.WriteInteger(u"VIRTUALPORT", u"vPortNum", virt.vPortNum);
    ini.WriteInteger(u"VIRTUALPORT", u"vPortTyp", virt.vPortTyp);
    ini.WriteInteger(u"VIRTUALPORT", u"vPortPacketTyp", virt.vPortPacketTyp);
    ini.WriteInteger(u"VIRTUALPORT", u"vPortRezerv", virt.vPortRezerv);
    // The server's COM port number is written as the integer it holds, 0 to 255.
    ini.WriteInteger(u"COMSERVER", u"COMPortNum", settings.ComServer.COMPortNum);
    ini.WriteString(u"COMSERVER", u"MashineName", settings.ComServer.MashineName);
    ini.WriteInteger(u"Others", u"GlobalPortTyp", settings.Others.GlobalPortTyp);
    ini.WriteBool(u"Others", u"LogListBox", settings.Others.LogListBox);
    ini.WriteBool(u"Others", u"NRefreshSave", settings.Others.NRefreshSave);
}
