// The plain pieces of the start-up: the station argument, the settings as
// the link takes them, the hand-over's process start, the documentation
// items and the tiling geometry.
#include "mainwin/Documentation.h"
#include "mainwin/HandOver.h"
#include "mainwin/LinkSettings.h"
#include "mainwin/StartupArguments.h"
#include "mainwin/WindowArrangement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(StationIdArgument, ReadsDecimalAndDollarHexOnly) {
    struct Case {
        QStringList args;
        std::optional<int32_t> id;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"17"}, 17},
        {{"$11"}, 17},
        {{"$ff", "ignored"}, 255},
        {{"-5"}, -5},  // negative: the caller shows the dialog
        {{"-devpool", "2"}, std::nullopt},
        {{"-devpool2"}, std::nullopt},
        {{"abc"}, std::nullopt},
        {{"$"}, std::nullopt},
        {{"17x"}, std::nullopt},
        {{"99999999999"}, std::nullopt},
        {{""}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StationIdArgument(c.args), c.id) << c.args.join(' ').toStdString();
}

TDeskSettings FromIni(const QByteArray& text) {
    QTemporaryDir dir;
    QFile file(dir.filePath("Configurators.ini"));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.close();
    TIniFile ini;
    ini.Load(file.fileName());
    return ReadDeskSettings(ini, dir.path());
}

TEST(LinkSettings, IniContentsReachTheLink) {
    struct Case {
        const char* ini;
        std::function<void(const TLinkState&, const TPortSettings&)> check;
    };
    const Case cases[] = {
        {"",
         [](const TLinkState& s, const TPortSettings& p) {
             EXPECT_EQ(s.ProtocolSettings.ReceiptTimeout, 5000);
             EXPECT_EQ(s.ProtocolSettings.DataTimeout, 30000);
             EXPECT_EQ(s.ProtocolSettings.DataAttempts, 5);
             EXPECT_EQ(s.ProtocolSettings.ReceiptSends, 5);
             EXPECT_EQ(s.DevicePassword.Password, 5907);
             EXPECT_FALSE(s.DevicePassword.Entered);
             EXPECT_TRUE(s.SelectedState.RefreshAfterWrite);
             EXPECT_TRUE(s.SelectedState.ErrorDialog);
             EXPECT_EQ(p.PortType, ptSerial);
             EXPECT_EQ(p.Serial.Port, "COM1");
             EXPECT_EQ(p.Serial.BaudRate, 9600);
             EXPECT_EQ(s.ModemSettings.CDTimeout, 1000);
         }},
        {"[Others]\nTimeOutTicket=2\nTimeOutData=7\nNPovtorData=0x10\nNPovtorTicket=1\n",
         [](const TLinkState& s, const TPortSettings&) {
             EXPECT_EQ(s.ProtocolSettings.ReceiptTimeout, 2000);
             EXPECT_EQ(s.ProtocolSettings.DataTimeout, 7000);
             EXPECT_EQ(s.ProtocolSettings.DataAttempts, 16);
             EXPECT_EQ(s.ProtocolSettings.ReceiptSends, 1);
         }},
        {"[Others]\nGlobalPortTyp=260\nNRefreshSave=0\nErrorDialog=0\nDefaultPassword=1234\n",
         [](const TLinkState& s, const TPortSettings& p) {
             EXPECT_EQ(p.PortType, ptTcp);
             EXPECT_FALSE(s.SelectedState.RefreshAfterWrite);
             EXPECT_FALSE(s.SelectedState.ErrorDialog);
             EXPECT_EQ(s.DevicePassword.Password, 1234);
         }},
        {"[COMPORT]\nPort=/dev/pts/9\nBaudRate=abc\nParity=1\nStopbits=0\nDatabits=7\nCommTicketOff=1\n"
         "CDTimeout=1,5\nATTimeout=1.5\nModemIni=ATZ\n",
         [](const TLinkState& s, const TPortSettings& p) {
             EXPECT_EQ(p.Serial.Port, "/dev/pts/9");
             EXPECT_EQ(p.Serial.BaudRate, 9600);
             EXPECT_EQ(p.Serial.Parity, 1);
             EXPECT_EQ(p.Serial.Stopbits, 0);
             EXPECT_EQ(p.Serial.Databits, 7);
             EXPECT_TRUE(p.ReceiptsOff);
             EXPECT_EQ(s.ModemSettings.CDTimeout, 1500);
             EXPECT_EQ(s.ModemSettings.ATTimeout, 1000);
             EXPECT_EQ(s.ModemSettings.ModemIni, "ATZ");
         }},
        {"[VIRTUALPORT]\nvPortNum=7\nvPortTyp=1\nvPortPacketTyp=5\nvPortRezerv=0x1234\n[Others]\nGlobalPortTyp=2\n",
         [](const TLinkState&, const TPortSettings& p) {
             EXPECT_EQ(p.PortType, ptVirtualServer);
             EXPECT_EQ(p.Virtual.PortNumber, 7);
             EXPECT_EQ(p.Virtual.Role, 1);
             EXPECT_EQ(p.Virtual.PacketKind, 5);
             EXPECT_EQ(p.Virtual.Reserve, 0x1234u);
             EXPECT_EQ(p.Virtual.PoolNumber, 0) << "the pool comes from the command line";
         }},
        {"[Others]\nRingCount=2\nDialTime=60\n[Path]\nConfigDB=/srv/tables\n",
         [](const TLinkState& s, const TPortSettings&) {
             EXPECT_EQ(s.ModemSettings.RingCount, 2);
             EXPECT_EQ(s.ModemSettings.DialTime, 60000);
             EXPECT_EQ(s.PathCollection.ConfigDB, "/srv/tables");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        TLinkState state;
        TPortSettings ports;
        ApplyLinkSettings(FromIni(c.ini), state, ports);
        c.check(state, ports);
    }
}

TEST(LinkSettings, WrittenBackAsTheLinkHasThem) {
    TLinkState state;
    TPortSettings ports;
    ports.PortType = ptTcp;
    ports.Serial.Port = "/dev/ttyUSB1";
    ports.Serial.BaudRate = 19200;
    ports.ReceiptsOff = true;
    ports.Virtual = {3, 1, 4, 0xFFFFFFFFu, 9};
    state.ModemSettings.bCarrierDetect = false;
    state.SelectedState.RefreshAfterWrite = false;
    TDeskSettings settings;
    CollectLinkSettings(state, ports, settings);
    EXPECT_EQ(settings.Others.GlobalPortTyp, ptTcp);
    EXPECT_EQ(settings.ComPort.Port, "/dev/ttyUSB1");
    EXPECT_EQ(settings.ComPort.BaudRate, 19200);
    EXPECT_TRUE(settings.ComPort.CommTicketOff);
    EXPECT_FALSE(settings.ComPort.bCarrierDetect);
    EXPECT_FALSE(settings.Others.NRefreshSave);
    EXPECT_EQ(settings.VirtualPort.vPortNum, 3);
    EXPECT_EQ(settings.VirtualPort.vPortTyp, 1);
    EXPECT_EQ(settings.VirtualPort.vPortPacketTyp, 4);
    EXPECT_EQ(settings.VirtualPort.vPortRezerv, -1);
}

TEST(HandOver, StartsTheProgramWithTheIdAsItsOnlyArgument) {
    TStancDescription station;
    station.Id = 17;
    station.Program = "conf/abc.exe";
    TProgramStart start = HandOverStart(station, "/opt/desk");
    EXPECT_EQ(start.Program, "/opt/desk/conf/abc.exe");  // no change of case
    EXPECT_EQ(start.Arguments, QStringList{"17"});
    EXPECT_EQ(start.WorkingFolder, "/opt/desk/conf");

    station.Program = "tool; rm -rf x";  // a name, not a command line
    station.Directory = "/work/there";
    start = HandOverStart(station, "/opt/desk");
    EXPECT_EQ(start.Program, "/opt/desk/tool; rm -rf x");
    EXPECT_EQ(start.Arguments, QStringList{"17"});
    EXPECT_EQ(start.WorkingFolder, "/work/there");
}

TEST(HandOver, ProgramThatCannotStartIsReported) {
    TQtProgramStarter starter;
    EXPECT_FALSE(starter.StartDetached({"/nonexistent/program", {"1"}, {}}));
}

TEST(Documentation, SubFolderFirstEachGroupAfterASeparator) {
    QTemporaryDir dir;
    EXPECT_TRUE(DocumentationItems(dir.path()).empty());  // no "Doc"
    QDir(dir.path()).mkpath("Doc/TC65");
    for (const char* name : {"Doc/TC65/a.pdf", "Doc/b.txt", "Doc/TC65/b.txt"}) {
        QFile file(QDir(dir.path()).filePath(name));
        file.open(QIODevice::WriteOnly);
    }
    const auto items = DocumentationItems(dir.path());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Caption, "a.pdf");
    EXPECT_TRUE(items[0].BeginGroup);
    EXPECT_EQ(items[1].Caption, "b.txt");
    EXPECT_FALSE(items[1].BeginGroup);
    EXPECT_EQ(items[1].Path, QDir(dir.path()).filePath("Doc/TC65/b.txt"));
    EXPECT_EQ(items[2].Caption, "b.txt");
    EXPECT_TRUE(items[2].BeginGroup);
    EXPECT_EQ(items[2].Path, QDir(dir.path()).filePath("Doc/b.txt"));
}

TEST(WindowArrangement, StripsCoverTheAreaWithoutGaps) {
    const QRect area(0, 0, 100, 301);
    const auto rows = TileStrips(area, 3, TTileDirection::TopToBottom);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], QRect(0, 0, 100, 100));
    EXPECT_EQ(rows[1], QRect(0, 100, 100, 100));
    EXPECT_EQ(rows[2], QRect(0, 200, 100, 101));
    const auto columns = TileStrips(QRect(10, 20, 90, 50), 2, TTileDirection::LeftToRight);
    EXPECT_EQ(columns[0], QRect(10, 20, 45, 50));
    EXPECT_EQ(columns[1], QRect(55, 20, 45, 50));
    EXPECT_TRUE(TileStrips(area, 0, TTileDirection::LeftToRight).empty());
}

}  // namespace
