/*
 * Checks how ReadDeskSettings turns a parsed TIniFile into TDeskSettings: defaults, number
 * formats, byte-sized fields, time-outs in milliseconds and refused baud rates. It also checks how
 * WriteDeskSettings puts the settings back. SettingsOf parses INI text in memory and reads it
 * against a program folder, so most cases need no file. The write-back tests go through Load,
 * WriteDeskSettings and Save, then read the result with a second INI reader whose keys come back
 * in lower case.
 */
#include "DeskSettings.h"

#include "PlatformTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The default program folder is what the default ConfigDB is built from: /opt/desk gives
// /opt/desk/Data.
TDeskSettings SettingsOf(const char* text, const QString& programFolder = QStringLiteral("/opt/desk")) {
    TIniFile ini;
    ini.Parse(QByteArray(text));
    return ReadDeskSettings(ini, programFolder);
}

TEST(DeskSettings, AnEmptyFileGivesEveryDefault) {
    auto s = SettingsOf("");
    EXPECT_EQ(s.View.Left, 0);
    EXPECT_EQ(s.View.Top, 0);
    EXPECT_EQ(s.View.Height, 480);
    EXPECT_EQ(s.View.Width, 640);
    EXPECT_FALSE(s.View.Maximize);
    EXPECT_EQ(s.ComPort.Port, QStringLiteral("COM1"));
    EXPECT_EQ(s.ComPort.BaudRate, 9600);
    EXPECT_EQ(s.ComPort.Stopbits, 2);
    EXPECT_EQ(s.ComPort.Parity, 2);
    EXPECT_EQ(s.ComPort.Databits, 8);
    EXPECT_EQ(s.ComPort.ModemIni, QStringLiteral("AT&FE0&D2&KS0=0S37=6&W"));
    EXPECT_TRUE(s.ComPort.bCarrierDetect);
    EXPECT_EQ(s.ComPort.CDTimeoutMs, 1000);
    EXPECT_EQ(s.ComPort.ATTimeoutMs, 1000);
    EXPECT_FALSE(s.ComPort.CommTicketOff);
    EXPECT_EQ(s.VirtualPort.vPortNum, 1);
    EXPECT_EQ(s.VirtualPort.vPortTyp, 0);
    EXPECT_EQ(s.VirtualPort.vPortPacketTyp, 2);
    EXPECT_EQ(s.VirtualPort.vPortRezerv, 0);
    EXPECT_EQ(s.ComServer.COMPortNum, 0);
    EXPECT_EQ(s.ComServer.MashineName, QString());
    // With no [Path] ConfigDB key, the database folder is Data inside the program folder.
    EXPECT_EQ(s.ConfigDB, QStringLiteral("/opt/desk/Data"));
    EXPECT_EQ(s.Others.GlobalPortTyp, 0);
    EXPECT_EQ(s.Others.RingCount, 4);
    EXPECT_EQ(s.Others.DialTimeMs, 200000);
    EXPECT_EQ(s.Others.TimeOutTicketMs, 5000);
    EXPECT_EQ(s.Others.TimeOutDataMs, 30000);
    EXPECT_EQ(s.Others.NPovtorData, 5);
    EXPECT_EQ(s.Others.NPovtorTicket, 5);
    EXPECT_FALSE(s.Others.DisableExclusive);
    EXPECT_FALSE(s.Others.AsunoMode);
    EXPECT_TRUE(s.Others.LogListBox);
    EXPECT_TRUE(s.Others.NRefreshSave);
    EXPECT_TRUE(s.Others.ErrorDialog);
    EXPECT_EQ(s.Others.DefaultPassword, 5907);
}

TEST(DeskSettings, ValuesFollowTheReadingRules) {
    auto s = SettingsOf(
        "[View]\nMaximize=2\n"
        "[COMPORT]\nCDTimeout=1,5\nATTimeout=1.5\nBaudRate=abc\nbCarrierDetect=0\n"
        "[VIRTUALPORT]\nvPortTyp=257\nvPortPacketTyp=0x103\n"
        "[COMSERVER]\nCOMPortNum=-1\n"
        "[others]\nGlobalPortTyp=260\nNPovtorData=0x10\nTimeOutTicket=2\nTimeOutData=3000000\nDialTime=0x3C\n"
        "AsunoMode=1\nLogListBox=0\nDefaultPassword=1234\n");
    // Maximize=2 reads as true, because the flag is taken from an integer. The word "true" is
    // refused, as a later test shows.
    EXPECT_TRUE(s.View.Maximize);
    // Time-outs are read in seconds and stored in milliseconds. "1,5" gives 1500, and the same
    // rule turns TimeOutTicket=2 into 2000 and DialTime=0x3C (60) into 60000.
    EXPECT_EQ(s.ComPort.CDTimeoutMs, 1500);
    EXPECT_EQ(s.ComPort.ATTimeoutMs, 1000);  // a full stop is no decimal separator here
    // Text that is not a number leaves the default 9600 for the baud rate.
    EXPECT_EQ(s.ComPort.BaudRate, 9600);
    EXPECT_FALSE(s.ComPort.bCarrierDetect);
    // Port type fields keep only their low byte: 257 is 0x101 and gives 1, 0x103 gives 3, 260
    // (0x104) gives 4, and -1 keeps 0xFF, which is 255.
    EXPECT_EQ(s.VirtualPort.vPortTyp, 1);
    EXPECT_EQ(s.VirtualPort.vPortPacketTyp, 3);
    EXPECT_EQ(s.ComServer.COMPortNum, 255);
    EXPECT_EQ(s.Others.GlobalPortTyp, 4);
    // Integers may be written in hex with the 0x prefix, so 0x10 reads as 16.
    EXPECT_EQ(s.Others.NPovtorData, 16);
    EXPECT_EQ(s.Others.TimeOutTicketMs, 2000);
    EXPECT_EQ(s.Others.TimeOutDataMs, 3e9);  // no 32-bit wrap into a negative time-out
    EXPECT_EQ(s.Others.DialTimeMs, 60000);
    EXPECT_TRUE(s.Others.AsunoMode);
    EXPECT_FALSE(s.Others.LogListBox);
    EXPECT_EQ(s.Others.DefaultPassword, 1234);
}

// A speed the serial port cannot run at left the line at another speed
// than the status bar showed, without a word: it is refused by name and
// value, and the default runs and shows.
TEST(DeskSettings, ImpossibleBaudRatesAreRefusedAndNamed) {
    struct TCase {
        const char* value;
        int32_t rate;  // what the port runs at
        bool refused;
    };
    // The accepted range is 50 to 4000000 inclusive, as the neighbours 49 and 4000001 show. Hex is
    // accepted, since 0x4B00 is 19200. Negative, zero, empty and non-numeric values are all
    // refused.
    const TCase cases[] = {
        {"-9600", 9600, true},    {"0", 9600, true},           {"2147483647", 9600, true},
        {"49", 9600, true},       {"4000001", 9600, true},     {"abc", 9600, true},
        {"", 9600, true},         {"50", 50, false},           {"19200", 19200, false},
        {"0x4B00", 19200, false}, {"4000000", 4000000, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.value);
        const TDeskSettings s = SettingsOf((QByteArray("[COMPORT]\nBaudRate=") + c.value + "\n").constData());
        EXPECT_EQ(s.ComPort.BaudRate, c.rate);
        if (c.refused) {
            // Each refusal adds exactly one Refused entry. It names the section, key and raw value
            // before a colon and ends with the default that was taken instead.
            ASSERT_EQ(s.Refused.size(), 1);
            EXPECT_TRUE(s.Refused[0].contains(QStringLiteral("[COMPORT] BaudRate=%1:").arg(c.value)))
                << s.Refused[0].toStdString();
            EXPECT_TRUE(s.Refused[0].endsWith(QStringLiteral("принята 9600")));
        } else {
            EXPECT_TRUE(s.Refused.isEmpty());
        }
    }
    EXPECT_TRUE(SettingsOf("[COMPORT]\nPort=COM2\n").Refused.isEmpty());  // no key: the default, no word
}

TEST(DeskSettings, BooleanWordsAndNegativePasswordsKeepTheDefault) {
    // Word booleans such as true or yes are not understood. Maximize keeps its default false, and
    // ErrorDialog stays true only because that is its default.
    auto s = SettingsOf("[View]\nMaximize=true\n[Others]\nErrorDialog=yes\nDefaultPassword=-5\n");
    EXPECT_FALSE(s.View.Maximize);
    EXPECT_TRUE(s.Others.ErrorDialog);
    // A negative password is ignored in favour of the default 5907.
    EXPECT_EQ(s.Others.DefaultPassword, 5907);
}

TEST(DeskSettings, TheDatabaseFolderBecomesAbsolute) {
    QString current = QDir::currentPath();
    // Backslashes become slashes, and a relative ConfigDB is resolved against the current
    // directory rather than the program folder.
    EXPECT_EQ(SettingsOf("[Path]\nConfigDB=..\\Data\n").ConfigDB,
              QDir::cleanPath(current + QStringLiteral("/../Data")));
    // The result is cleaned, so a trailing slash is dropped.
    EXPECT_EQ(SettingsOf("[Path]\nConfigDB=/srv/base/\n").ConfigDB, QStringLiteral("/srv/base"));
}

TEST(DeskSettings, WriteBackKeepsWhatIsNotItsOwn) {
    QTemporaryDir dir;
    QString path = DeskSettingsPath(dir.path());
    WriteFile(path,
              "[View]\nLeft=11\nTop=12\nHeight=500\nWidth=700\n"
              "[COMPORT]\nCDTimeout=1,5\nPort=COM1\n; a note\n"
              "[Others]\nTimeOutData=45\nDefaultPassword=4321\nCustom=stay\n");
    TIniFile ini;
    ASSERT_TRUE(ini.Load(path));
    TDeskSettings s = ReadDeskSettings(ini, dir.path());
    s.View = {1, 2, 3, 4, true};  // maximised: the last normal bounds stay in the file
    s.ComPort.Port = QStringLiteral("/dev/ttyS1");
    s.ComPort.CommTicketOff = true;
    s.Others.GlobalPortTyp = 4;
    s.Others.NRefreshSave = false;
    s.Others.TimeOutDataMs = 1000;  // never written back
    WriteDeskSettings(ini, s);
    ASSERT_TRUE(ini.Save(path));

    auto file = ReadWithConfigParser(path);
    // Maximize goes out as 1, while Left and Width keep the file's 11 and 700.
    EXPECT_EQ(file["View"]["maximize"], "1");
    EXPECT_EQ(file["View"]["left"], "11");
    EXPECT_EQ(file["View"]["width"], "700");
    EXPECT_EQ(file["COMPORT"]["port"], "/dev/ttyS1");
    // CDTimeout keeps its original comma text, because it is not among the keys written back.
    EXPECT_EQ(file["COMPORT"]["cdtimeout"], "1,5");
    EXPECT_EQ(file["COMPORT"]["commticketoff"], "1");
    // ModemIni was absent from the file, so the value written back is the default read for it.
    EXPECT_EQ(file["COMPORT"]["modemini"], "AT&FE0&D2&KS0=0S37=6&W");
    EXPECT_EQ(file["VIRTUALPORT"]["vportpackettyp"], "2");
    // MashineName is written even when it is empty.
    EXPECT_EQ(file["COMSERVER"]["mashinename"], "");
    EXPECT_EQ(file["Others"]["globalporttyp"], "4");
    EXPECT_EQ(file["Others"]["nrefreshsave"], "0");
    // TimeOutData and DefaultPassword keep their file values, since neither is written back.
    EXPECT_EQ(file["Others"]["timeoutdata"], "45");
    EXPECT_EQ(file["Others"]["defaultpassword"], "4321");
    // An unknown key and a comment line survive the rewrite untouched.
    EXPECT_EQ(file["Others"]["custom"], "stay");
    EXPECT_TRUE(ReadFile(path).contains("; a note"));
}

TEST(DeskSettings, ANewFileGetsOnlyTheKeysWrittenBack) {
    TIniFile ini;
    WriteDeskSettings(ini, TDeskSettings());
    TIniFile reread;
    reread.Parse(ini.ToBytes());
    EXPECT_TRUE(reread.ValueExists(u"View", u"Left"));
    EXPECT_TRUE(reread.ValueExists(u"Others", u"LogListBox"));
    // Each read-only key is checked in both sections it could have been written to.
    for (const char16_t* key : {u"TimeOutData", u"CDTimeout", u"ErrorDialog", u"DefaultPassword", u"AsunoMode"}) {
        EXPECT_FALSE(reread.ValueExists(u"Others", QStringView(key)));
        EXPECT_FALSE(reread.ValueExists(u"COMPORT", QStringView(key)));
    }
    // ConfigDB is never written, so a fresh file gets no [Path] section at all.
    EXPECT_FALSE(reread.SectionExists(u"Path"));
}

}  // namespace
