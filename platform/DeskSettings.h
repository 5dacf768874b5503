// The operator program's settings from "Configurators.ini" next to the
// program: every key with its default and reading rule, and the part that is
// written back when the program closes. Times the file gives in seconds are
// held here in milliseconds.
#pragma once

#include "IniFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A standard GPRS profile the connection editor offers: its name and its
// short form, "user:password@access point" or the access point alone.
struct TGprsProfileSetting {
    QString Name;
    QString ProfileText;

    bool operator==(const TGprsProfileSetting&) const = default;
};

// The four operators' profiles used while the settings name none.
std::vector<TGprsProfileSetting> DefaultGprsProfiles();

// The serial line speeds the program runs a port at: from the slowest to
// the fastest rate the system's serial drivers name. A speed outside them
// leaves the line at another speed than the one shown.
constexpr int32_t kLowestBaudRate = 50;
constexpr int32_t kHighestBaudRate = 4000000;
bool IsValidBaudRate(int64_t rate);

struct TDeskSettings {
    struct TView {
        int32_t Left = 0;
        int32_t Top = 0;
        int32_t Height = 480;
        int32_t Width = 640;
        bool Maximize = false;
    };
    struct TComPort {
        QString Port = QStringLiteral("COM1");
        int32_t BaudRate = 9600;
        int32_t Stopbits = 2;  // 0 one, 1 one and a half, 2 two
        int32_t Parity = 2;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
        int32_t Databits = 8;
        QString ModemIni = QStringLiteral("AT&FE0&D2&KS0=0S37=6&W");
        bool bCarrierDetect = true;
        double CDTimeoutMs = 1000;
        double ATTimeoutMs = 1000;
        bool CommTicketOff = false;
    };
    struct TVirtualPort {
        int32_t vPortNum = 1;
        uint8_t vPortTyp = 0;  // 0 pipe client, 1 pipe server
        uint8_t vPortPacketTyp = 2;
        int32_t vPortRezerv = 0;
    };
    struct TComServer {
        uint8_t COMPortNum = 0;
        QString MashineName;
        // The absolute path of the server's client library; read only.
        QString ClientLibrary;
    };
    struct TOthers {
        uint8_t GlobalPortTyp = 0;  // 0 serial, 1 pipe client, 2 pipe server, 3 COM server, 4 TCP/IP
        int32_t RingCount = 4;
        double DialTimeMs = 200000;
        double TimeOutTicketMs = 5000;
        double TimeOutDataMs = 30000;
        int32_t NPovtorData = 5;
        int32_t NPovtorTicket = 5;
        bool DisableExclusive = false;
        bool AsunoMode = false;
        bool LogListBox = true;
        bool NRefreshSave = true;
        bool ErrorDialog = true;
        // The access password offered until the operator enters one. Kept
        // here rather than in the program so a site can change it; never
        // logged or written back.
        int32_t DefaultPassword = 5907;
    };

    TView View;
    TComPort ComPort;
    TVirtualPort VirtualPort;
    TComServer ComServer;
    QString ConfigDB;  // absolute folder of the station tables
    TOthers Others;
    // Section [GprsProfiles]: "Count", then "Name1", "Profile1", ... Read
    // only; without the section (or with a count of 0) the defaults.
    std::vector<TGprsProfileSetting> GprsProfiles = DefaultGprsProfiles();
    // Values the file held that could not be used, each naming its key, its
    // value and the default taken instead, for the log.
    QStringList Refused;
};

// "Configurators.ini" in the given program folder.
QString DeskSettingsPath(const QString& programFolder);

// Every key of the file; a missing file, section or key, or a value that is
// no number where one is expected, gives the default. A serial speed that
// is no valid rate gives the default too, and a line in Refused. "ConfigDB" defaults to
// "Data" in the program folder; a relative one counts from the current
// folder, and backslashes of a value written on the old system are read as
// folder separators.
TDeskSettings ReadDeskSettings(const TIniFile& ini, const QString& programFolder);

// Writes the keys that the program keeps across runs (window, ports,
// transport, log pane, refresh after write), leaving every other line of the
// file as it is. Position and size are written only for a window that is not
// maximised, so a maximised window keeps its last normal bounds.
void WriteDeskSettings(TIniFile& ini, const TDeskSettings& settings);
