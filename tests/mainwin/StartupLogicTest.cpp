// The plain pieces of the start-up: the station argument, the settings as
// the link takes them, the documentation items and the tiling geometry.
#include "mainwin/Documentation.h"
#include "mainwin/LinkSettings.h"
#include "mainwin/StartupArguments.h"
#include "mainwin/WindowArrangement.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Only the first argument counts: decimal, or '$' then hex. So "$11" gives 0x11 = 17 and "$ff"
// gives 255. Trailing characters, a bare '$', an empty string, "-devpool" forms and values beyond
// int32 such as 99999999999 give no id.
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

// The temporary folder stands in for the program folder and is removed on return. Only the
// returned settings may be used after the call.
TDeskSettings FromIni(const QByteArray& text) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Configurators.ini");
    WriteFile(path, text);
    TIniFile ini;
    ini.Load(path);
    return ReadDeskSettings(ini, dir.path());
}

// Each case runs an ini text through ReadDeskSettings and ApplyLinkSettings, then checks the link
// state and port settings.
TEST(LinkSettings, IniContentsReachTheLink) {
    struct Case {
        const char* ini;
        std::function<void(const TLinkState&, const TPortSettings&)> check;
    };
    const Case cases[] = {
        {"",
         [](const TLinkState& s, const TPortSettings& p) {
             // An empty file gives the defaults, with timeouts held in milliseconds.
             EXPECT_EQ(s.ProtocolSettings.ReceiptTimeout, 5000);
             EXPECT_EQ(s.ProtocolSettings.DataTimeout, 30000);
             EXPECT_EQ(s.ProtocolSettings.DataAttempts, 5);
             EXPECT_EQ(s.ProtocolSettings.ReceiptSends, 5);
             EXPECT_EQ(s.DevicePassword.Password, 5907);
             EXPECT_FALSE(s.DevicePassword.Entered);
             EXPECT_TRUE(s.SelectedState.RefreshAfterWrite);
             EXPECT_TRUE(s.SelectedState.ErrorDialog);
             EXPECT_EQ(p.PortType, TPortType::Serial);
             EXPECT_EQ(p.Serial.Port, "COM1");
             EXPECT_EQ(p.Serial.BaudRate, 9600);
             EXPECT_EQ(s.ModemSettings.CDTimeout, 1000);
         }},
        {"[Others]\nTimeOutTicket=2\nTimeOutData=7\nNPovtorData=0x10\nNPovtorTicket=1\n",
         [](const TLinkState& s, const TPortSettings&) {
             // The timeouts are given in seconds, so 2 becomes 2000 and 7 becomes 7000. The repeat
             // counts accept hex, so 0x10 gives 16.
             EXPECT_EQ(s.ProtocolSettings.ReceiptTimeout, 2000);
             EXPECT_EQ(s.ProtocolSettings.DataTimeout, 7000);
             EXPECT_EQ(s.ProtocolSettings.DataAttempts, 16);
             EXPECT_EQ(s.ProtocolSettings.ReceiptSends, 1);
         }},
        {"[Others]\nGlobalPortTyp=260\nNRefreshSave=0\nErrorDialog=0\nDefaultPassword=1234\n",
         [](const TLinkState& s, const TPortSettings& p) {
             // 260 also gives TCP, the type written back as 4, so larger numbers aren't rejected.
             EXPECT_EQ(p.PortType, TPortType::Tcp);
             EXPECT_FALSE(s.SelectedState.RefreshAfterWrite);
             EXPECT_FALSE(s.SelectedState.ErrorDialog);
             EXPECT_EQ(s.DevicePassword.Password, 1234);
         }},
        {"[COMPORT]\nPort=/dev/pts/9\nBaudRate=abc\nParity=1\nStopbits=0\nDatabits=7\nCommTicketOff=1\n"
         "CDTimeout=1,5\nATTimeout=1.5\nModemIni=ATZ\n",
         [](const TLinkState& s, const TPortSettings& p) {
             EXPECT_EQ(p.Serial.Port, "/dev/pts/9");
             // A BaudRate that isn't a number falls back to 9600.
             EXPECT_EQ(p.Serial.BaudRate, 9600);
             EXPECT_EQ(p.Serial.Parity, 1);
             EXPECT_EQ(p.Serial.Stopbits, 0);
             EXPECT_EQ(p.Serial.Databits, 7);
             EXPECT_TRUE(p.ReceiptsOff);
             // A comma is read as a decimal separator, so "1,5" seconds gives 1500. Yet ATTimeout
             // written with a point, "1.5", does not give 1500.
             EXPECT_EQ(s.ModemSettings.CDTimeout, 1500);
             EXPECT_EQ(s.ModemSettings.ATTimeout, 1000);
             EXPECT_EQ(s.ModemSettings.ModemIni, "ATZ");
         }},
        {"[VIRTUALPORT]\nvPortNum=7\nvPortTyp=1\nvPortPacketTyp=5\nvPortRezerv=0x1234\n[Others]\nGlobalPortTyp=2\n",
         [](const TLinkState&, const TPortSettings& p) {
             // GlobalPortTyp=2 selects the virtual server. vPortRezerv accepts hex and lands in an
             // unsigned field.
             EXPECT_EQ(p.PortType, TPortType::VirtualServer);
             EXPECT_EQ(p.Virtual.PortNumber, 7);
             EXPECT_EQ(p.Virtual.Role, 1);
             EXPECT_EQ(p.Virtual.PacketKind, 5);
             EXPECT_EQ(p.Virtual.Reserve, 0x1234u);
             EXPECT_EQ(p.Virtual.PoolNumber, 0) << "the pool comes from the command line";
         }},
        {"[Others]\nRingCount=2\nDialTime=60\n[Path]\nConfigDB=/srv/tables\n",
         [](const TLinkState& s, const TPortSettings&) {
             EXPECT_EQ(s.ModemSettings.RingCount, 2);
             // DialTime is in seconds, so 60 gives 60000, while RingCount stays a plain count.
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

// The reverse direction: CollectLinkSettings fills the settings-file fields from the link state
// and port settings.
TEST(LinkSettings, WrittenBackAsTheLinkHasThem) {
    TLinkState state;
    TPortSettings ports;
    ports.PortType = TPortType::Tcp;
    ports.Serial.Port = "/dev/ttyUSB1";
    ports.Serial.BaudRate = 19200;
    ports.ReceiptsOff = true;
    // The last value, 9, is the pool number; nothing in the settings is checked against it.
    ports.Virtual = {3, 1, 4, 0xFFFFFFFFu, 9};
    state.ModemSettings.bCarrierDetect = false;
    state.SelectedState.RefreshAfterWrite = false;
    TDeskSettings settings;
    CollectLinkSettings(state, ports, settings);
    EXPECT_EQ(settings.Others.GlobalPortTyp, 4);  // TCP/IP, the number settings files hold
    EXPECT_EQ(settings.ComPort.Port, "/dev/ttyUSB1");
    EXPECT_EQ(settings.ComPort.BaudRate, 19200);
    EXPECT_TRUE(settings.ComPort.CommTicketOff);
    EXPECT_FALSE(settings.ComPort.bCarrierDetect);
    EXPECT_FALSE(settings.Others.NRefreshSave);
    EXPECT_EQ(settings.VirtualPort.vPortNum, 3);
    EXPECT_EQ(settings.VirtualPort.vPortTyp, 1);
    EXPECT_EQ(settings.VirtualPort.vPortPacketTyp, 4);
    // The reserve 0xFFFFFFFF comes back as -1, the same 32 bits in a signed field.
    EXPECT_EQ(settings.VirtualPort.vPortRezerv, -1);
}

// A number no port type stands for reaches the host as it is (the host has no
// line for it) and goes back to the file unchanged.
TEST(LinkSettings, PortTypeNoLineStandsForIsKept) {
    TLinkState state;
    TPortSettings ports;
    ApplyLinkSettings(FromIni("[Others]\nGlobalPortTyp=9\n"), state, ports);
    EXPECT_EQ(static_cast<int>(ports.PortType), 9);
    TDeskSettings settings;
    CollectLinkSettings(state, ports, settings);
    EXPECT_EQ(settings.Others.GlobalPortTyp, 9);
}

// Files in Doc's subfolders come before Doc's own files. Each folder's first item begins a group,
// and within a folder the names are in order.
TEST(Documentation, SubFolderFirstEachGroupAfterASeparator) {
    QTemporaryDir dir;
    // Without a Doc folder the list is simply empty.
    EXPECT_TRUE(DocumentationItems(dir.path()).empty());  // no "Doc"
    QDir(dir.path()).mkpath("Doc/TC65");
    for (const char* name : {"Doc/TC65/a.pdf", "Doc/b.txt", "Doc/TC65/b.txt"})
        WriteFile(QDir(dir.path()).filePath(name), {});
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

TEST(WindowArrangement, StripsShareTheAreaWithinEachChildsLimits) {
    // Default limits leave a child free to take whatever share of the area it gets.
    const TSizeLimits none;
    struct Case {
        const char* name;
        QRect area;
        std::vector<TSizeLimits> limits;
        TTileDirection direction;
        std::vector<QRect> strips;
    } cases[] = {
        {"even rows",
         QRect(0, 0, 100, 301),
         {none, none, none},
         TTileDirection::TopToBottom,
         {QRect(0, 0, 100, 100), QRect(0, 100, 100, 100), QRect(0, 200, 100, 101)}},
        {"columns",
         QRect(10, 20, 90, 50),
         {none, none},
         TTileDirection::LeftToRight,
         {QRect(10, 20, 45, 50), QRect(55, 20, 45, 50)}},
        // A tall child keeps its height; the next row starts below it and
        // the area scrolls.
        {"tall child",
         QRect(0, 0, 100, 300),
         {{QSize(50, 250)}, none},
         TTileDirection::TopToBottom,
         {QRect(0, 0, 100, 250), QRect(0, 250, 100, 50)}},
        // Children longer together than the area overlap, each on top of
        // the one before and the last ending with the area; side by side,
        // each starts a title bar (here 20) lower.
        {"tall children",
         QRect(0, 0, 100, 300),
         {{QSize(50, 250)}, {QSize(50, 100)}},
         TTileDirection::TopToBottom,
         {QRect(0, 0, 100, 250), QRect(0, 200, 100, 100)}},
        {"wide child",
         QRect(0, 0, 200, 100),
         {{QSize(150, 120)}, {QSize(80, 0)}},
         TTileDirection::LeftToRight,
         {QRect(0, 0, 150, 120), QRect(120, 20, 80, 80)}},
        // A window of fixed size keeps it; the next strip starts below it.
        {"fixed child",
         QRect(0, 0, 400, 300),
         {{QSize(200, 100), QSize(200, 100)}, none},
         TTileDirection::TopToBottom,
         {QRect(0, 0, 200, 100), QRect(0, 100, 400, 200)}},
        // A child with a larger minimum takes it; the others share the rest
        // alike rather than the last taking what is left over.
        {"large minimum first",
         QRect(0, 0, 900, 400),
         {{QSize(460, 0)}, none, none},
         TTileDirection::LeftToRight,
         {QRect(0, 0, 460, 400), QRect(460, 0, 220, 400), QRect(680, 0, 220, 400)}},
        {"none", QRect(0, 0, 100, 100), {}, TTileDirection::LeftToRight, {}},
    };
    // Twenty is the title-bar height. "even rows" splits 301 into 100, 100 and 101, the last
    // taking the remainder. In "large minimum first", 900 - 460 = 440 is shared as 220 and 220. In
    // "wide child", the second child needs 80, so it starts at 200 - 80 = 120 and 20 lower,
    // leaving 100 - 20 = 80 of height. In "tall children", the second ends with the area: 300 -
    // 100 = 200.
    for (const Case& c : cases)
        EXPECT_EQ(TileStrips(c.area, c.limits, c.direction, 20), c.strips) << c.name;
}

TEST(WindowArrangement, MainWindowStartsOnAScreen) {
    const QRect primary(0, 0, 1400, 1050);
    const QRect second(1400, 0, 1024, 768);
    // The centred place is 1050 by 787, three quarters of 1400 by 1050 rounded down. It sits at
    // half the leftover: (1400 - 1050) / 2 = 175 and (1050 - 787) / 2 = 131.
    const QRect centred(175, 131, 1050, 787);
    // The int32 extremes are held as 64-bit constants so the cases can make left + width or top +
    // height leave the 32-bit range.
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* name;
        std::optional<TSavedPlace> saved;
        QRect bounds;
    } cases[] = {
        {"first start", std::nullopt, centred},
        {"saved on the primary", TSavedPlace{10, 20, 640, 480}, QRect(10, 20, 640, 480)},
        {"saved on the second", TSavedPlace{1500, 100, 640, 480}, QRect(1500, 100, 640, 480)},
        {"title bar on screen, the rest below", TSavedPlace{800, 1000, 640, 480}, QRect(800, 1000, 640, 480)},
        {"off every screen", TSavedPlace{3000, 2000, 640, 480}, centred},
        {"title bar above the screen", TSavedPlace{100, -400, 640, 480}, centred},
        {"a sliver only", TSavedPlace{-635, 100, 640, 480}, centred},
        // Larger than its screen: cut to it, room left for the title bar.
        {"greatest height", TSavedPlace{10, 0, 640, kMax}, QRect(10, 0, 640, 1020)},
        {"greatest size on the second", TSavedPlace{1400, 0, kMax, kMax}, QRect(1400, 0, 1024, 738)},
        // Edges that wrap round in 32 bits cover no screen.
        {"least left, greatest width", TSavedPlace{kMin, 0, kMax, 480}, centred},
        {"least top, greatest height", TSavedPlace{10, kMin, 640, kMax}, centred},
        {"greatest left", TSavedPlace{kMax, 0, kMax, 480}, centred},
        {"no width", TSavedPlace{10, 20, 0, 480}, centred},
        {"negative height", TSavedPlace{10, 20, 640, -480}, centred},
    };
    // A saved place is kept while its top edge lies on some screen, as in "title bar on screen"
    // with top 1000 under 1050. Otherwise the window is centred on the primary, as with the
    // 5-pixel sliver from -635 + 640. Heights are cut to the screen less 30: 1050 - 30 = 1020 on
    // the primary and 768 - 30 = 738 on the second, and the width to 1024.
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowBounds(c.saved, {primary, second}, primary), c.bounds) << c.name;
}

// The child is moved, never resized. A right edge of 700 + 300 past 800 moves left to 500, and a
// bottom edge of 550 + 200 past 600 moves top to 400. A child larger than the frame goes to the
// top-left corner.
TEST(WindowArrangement, ChildKeptInsideTheFrame) {
    const QSize frame(800, 600);
    EXPECT_EQ(KeptInside(QRect(100, 50, 300, 200), frame), QRect(100, 50, 300, 200));
    EXPECT_EQ(KeptInside(QRect(700, 550, 300, 200), frame), QRect(500, 400, 300, 200));
    EXPECT_EQ(KeptInside(QRect(-97, -2, 994, 605), frame), QRect(0, 0, 994, 605));  // larger: title bar at the top
    EXPECT_EQ(KeptInside(QRect(-50, 20, 200, 100), frame), QRect(0, 20, 200, 100));
}

}  // namespace
