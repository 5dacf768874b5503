// The port settings dialog: the mapping to and from the host's settings,
// the check of every field before any is taken back, the command around the
// dialog, and the dialog offscreen.
#include "linkwindows/PortSettingsForm.h"

#include "DebianPython.h"
#include "HostTestSupport.h"
#include "ModalDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "WidgetApplication.h"
#include "mainwin/LinkSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// OpenRoute always succeeds, and CloseRoute only counts. Tests read closes to see how often a
// connected line was hung up.
class TCountingRoute : public IRouteSetup {
public:
    bool OpenRoute(TStancDescription&) override { return true; }
    void CloseRoute() override { ++closes; }
    int closes = 0;
};

// The default settings of both structs give values that pass every check, as the final check of
// EveryBadFieldIsRefusedByName asserts.
TPortDialogValues GoodValues() {
    TPortSettings ports;
    TModemSettings modem;
    return PortDialogValues(ports, modem);
}

}  // namespace

// VirtualClient and VirtualServer share transport item 1 and are told apart only by VirtualRole.
// Mapping back must restore the original port type.
TEST(PortDialogMapping, TransportItemsStandForPortTypes) {
    const struct {
        TPortType portType;
        uint8_t role;
        int item;
        int roleItem;
    } cases[] = {{TPortType::Serial, 0, 0, 0},
                 {TPortType::VirtualClient, 0, 1, 0},
                 {TPortType::VirtualServer, 1, 1, 1},
                 {TPortType::ComServer, 0, 2, 0},
                 {TPortType::Tcp, 0, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.portType));
        TPortSettings ports;
        ports.PortType = c.portType;
        ports.Virtual.Role = c.role;
        TModemSettings modem;
        const TPortDialogValues shown = PortDialogValues(ports, modem);
        EXPECT_EQ(shown.Transport, c.item);
        EXPECT_EQ(shown.VirtualRole, c.roleItem);
        TPortSettings back;
        TakeBackPortDialogValues(shown, back, modem);
        EXPECT_EQ(back.PortType, c.portType);
    }
}

// Databits 7 shows as item 2, and COM server port 0 shows as "1". A reserve of 4000000000, above
// INT32_MAX, checks that the full unsigned 32-bit range survives the text field.
TEST(PortDialogMapping, EveryValueGoesBothWays) {
    TPortSettings ports;
    ports.Serial = {QStringLiteral("COM7"), 19200, 7, 1, 1, {}};
    ports.ReceiptsOff = true;
    ports.Virtual = {3, 1, 5, 4000000000u, 0};
    ports.ComServer = {QStringLiteral("server-1"), 0, QStringLiteral("/opt/lib.so")};
    ports.Net = {QStringLiteral("10.0.0.2"), 5001};
    TModemSettings modem;
    modem.ModemIni = QStringLiteral("ATZ");
    modem.bCarrierDetect = false;

    const TPortDialogValues shown = PortDialogValues(ports, modem);
    EXPECT_EQ(shown.PortName, QStringLiteral("COM7"));
    EXPECT_EQ(shown.Speed, QStringLiteral("19200"));
    EXPECT_EQ(shown.DataItem, 2);
    EXPECT_EQ(shown.ParityItem, 1);
    EXPECT_EQ(shown.StopItem, 1);
    EXPECT_EQ(shown.VirtualReserve, QStringLiteral("4000000000"));
    EXPECT_EQ(shown.ComServerPort, QStringLiteral("1"));  // stored 0, shown + 1
    EXPECT_FALSE(PortDialogRefusal(shown));

    TPortSettings back;
    TModemSettings modemBack;
    TakeBackPortDialogValues(shown, back, modemBack);
    EXPECT_EQ(back.Serial.Port, ports.Serial.Port);
    EXPECT_EQ(back.Serial.BaudRate, 19200);
    EXPECT_EQ(back.Serial.Databits, 7);
    EXPECT_EQ(back.Serial.Parity, 1);
    EXPECT_EQ(back.Serial.Stopbits, 1);
    EXPECT_TRUE(back.ReceiptsOff);
    EXPECT_EQ(back.Virtual.PortNumber, 3);
    EXPECT_EQ(back.Virtual.PacketKind, 5);
    EXPECT_EQ(back.Virtual.Reserve, 4000000000u);
    EXPECT_EQ(back.ComServer.PortNumber, 0);
    EXPECT_EQ(back.ComServer.MachineName, QStringLiteral("server-1"));
    // ClientLibrary is not part of the dialog, so the taken-back settings leave it empty.
    // ApplyPortSettings must keep the host's own value, as the round-trip test shows.
    EXPECT_EQ(back.ComServer.ClientLibrary, QString());  // not the dialog's
    EXPECT_EQ(back.Net.IPAddress, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(back.Net.IPPort, 5001);
    EXPECT_EQ(modemBack.ModemIni, QStringLiteral("ATZ"));
    EXPECT_FALSE(modemBack.bCarrierDetect);
}

// Each case spoils one field of otherwise good values. The refusal must begin with that field's
// name in quotes. The cases include 0 and 257 outside the COM server port range 1 to 256,
// 4294967296 one past the 32-bit maximum, line breaks in text fields, and 65536 one past the
// 16-bit port range.
TEST(PortDialogMapping, EveryBadFieldIsRefusedByName) {
    const struct {
        std::function<void(TPortDialogValues&)> spoil;
        const char* field;
    } cases[] = {
        {[](auto& v) { v.Speed = "9600x"; }, "Скорость"},
        {[](auto& v) { v.Speed = "0"; }, "Скорость"},
        {[](auto& v) { v.Speed = "2147483647"; }, "Скорость"},  // the line would run at another speed
        {[](auto& v) { v.VirtualPortNumber = "-1"; }, "Номер порта"},
        {[](auto& v) { v.VirtualPacketKind = "256"; }, "Тип пакетов"},
        {[](auto& v) { v.VirtualReserve = "4294967296"; }, "Резерв"},
        {[](auto& v) { v.ComServerPort = "0"; }, "№ порта"},
        {[](auto& v) { v.ComServerPort = "257"; }, "№ порта"},
        {[](auto& v) { v.ComServerPort = ""; }, "№ порта"},
        {[](auto& v) { v.MachineName = "a\nb"; }, "Имя компьютера"},
        {[](auto& v) { v.InitString = "ATZ\rATD112"; }, "Строка инициализации"},
        {[](auto& v) { v.IpAddress = "10.0.0.1\r\n[Path]"; }, "Адрес"},
        {[](auto& v) { v.PortName = ""; }, "Имя порта"},
        {[](auto& v) { v.IpPort = 65536; }, "Порт"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TPortDialogValues values = GoodValues();
        c.spoil(values);
        const std::optional<QString> refusal = PortDialogRefusal(values);
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->startsWith(QStringLiteral("Поле \"%1\"").arg(QString::fromUtf8(c.field))))
            << refusal->toStdString();
    }
    EXPECT_FALSE(PortDialogRefusal(GoodValues()));
}

// The widget tests of this program need a QApplication, made before any
// fixture would make a plain application object.
struct TWidgetApplicationFirst {
    TWidgetApplicationFirst() { App(); }
};

// Bases are built in declaration order, so the QApplication exists before THostFixture's
// constructor runs. The route member is built before the constructor body hands its address to the
// host.
class ApplyPortSettingsTest : public ::testing::Test, TWidgetApplicationFirst, public THostFixture {
protected:
    ApplyPortSettingsTest() { host.SetRouteSetup(&route); }
    TCountingRoute route;
};

TEST_F(ApplyPortSettingsTest, CancellingLeavesTheOpenPortAlone) {
    ASSERT_TRUE(host.OpenPort());
    // A dialog callback that returns nullopt stands for Cancel.
    ApplyPortSettings(host, [](const TPortDialogValues&) { return std::nullopt; });
    EXPECT_TRUE(host.PortOpen());
    EXPECT_TRUE(serial->open);
}

TEST_F(ApplyPortSettingsTest, ConfirmingHangsUpAConnectedLineAndOpensTheNewTransport) {
    const struct {
        int modemState;
        int hangUps;
    } cases[] = {{msConnected, 1}, {msIdle, 0}};
    // The fixture is shared across cases, so closes is reset and the port reopened each time. A
    // connected modem gets one hang-up and an idle one none. In both cases the new speed is stored
    // and used to reopen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modemState);
        route.closes = 0;
        host.PortSettings().PortType = TPortType::Serial;
        ASSERT_TRUE(host.OpenPort());
        host.State().ModemSettings.ModemState = c.modemState;
        ApplyPortSettings(host, [](TPortDialogValues values) {
            values.PortName = QStringLiteral("COM3");
            values.Speed = QStringLiteral("115200");
            return values;
        });
        EXPECT_EQ(route.closes, c.hangUps);
        EXPECT_EQ(host.PortSettings().Serial.BaudRate, 115200);
        EXPECT_TRUE(host.PortOpen());
        EXPECT_EQ(serial->openedSettings.BaudRate, 115200);
    }
}

TEST_F(ApplyPortSettingsTest, AVirtualServerComesBackAsServer) {
    ApplyPortSettings(host, [](TPortDialogValues values) {
        values.Transport = 1;
        values.VirtualRole = 1;
        return values;
    });
    EXPECT_EQ(host.PortSettings().PortType, TPortType::VirtualServer);
    host.ClosePort();
    // The second callback checks that the stored VirtualServer is shown again as item 1 with role
    // 1, then cancels.
    ApplyPortSettings(host, [](const TPortDialogValues& shown) {
        EXPECT_EQ(shown.Transport, 1);
        EXPECT_EQ(shown.VirtualRole, 1);
        return std::nullopt;
    });
}

TEST(PortSettingsForm, ShowsAndCollectsTheValues) {
    App();
    TScriptedMessageBoxes boxes;
    TPortSettingsForm form(nullptr, boxes);
    TPortDialogValues values = GoodValues();
    values.Transport = 2;
    values.PortName = QStringLiteral("/dev/ttyUSB0");  // shown as it stands
    values.Speed = QStringLiteral("57600");
    values.MachineName = QStringLiteral("server-2");
    values.ComServerPort = QStringLiteral("7");
    values.IpPort = 4001;
    form.SetValues(values);
    EXPECT_EQ(form.Values(), values);
    // Transport 2 selects page 2, and changing the transport combo box switches the page with it.
    EXPECT_EQ(form.Pages()->currentIndex(), 2);
    form.findChild<QComboBox*>("ComboBox2")->setCurrentIndex(3);
    EXPECT_EQ(form.Pages()->currentIndex(), 3);

    auto* portName = form.findChild<QComboBox*>("PortComboBox");
    // Port names run from COM1 to COM255 at indexes 0 to 254.
    EXPECT_EQ(portName->itemText(0), QStringLiteral("COM1"));
    EXPECT_EQ(portName->itemText(254), QStringLiteral("COM255"));
    EXPECT_EQ(form.findChild<QComboBox*>("ComboBox2")->itemText(0), QStringLiteral("COM-порт "));
    EXPECT_EQ(form.findChild<QComboBox*>("ComboBox2")->itemText(2),
              QString::fromUtf8("\xD0\xA1\xD0\x9E\xD0\x9C-сервер"));
}

TEST(PortSettingsForm, OkWithABadFieldKeepsTheDialogOpen) {
    App();
    TScriptedMessageBoxes boxes;
    TPortSettingsForm form(nullptr, boxes);
    form.SetValues(GoodValues());
    // Edit5 is the COM server port field, and 300 is out of range.
    form.findChild<QLineEdit*>("Edit5")->setText(QStringLiteral("300"));
    // The callback runs once exec shows the dialog. The first OkClick is refused and keeps the
    // dialog visible, and the second, with 256, accepts it.
    WhenModalShows<TPortSettingsForm>([&](TPortSettingsForm& shown) {
        shown.OkClick();
        EXPECT_TRUE(shown.isVisible());
        shown.findChild<QLineEdit*>("Edit5")->setText(QStringLiteral("256"));
        shown.OkClick();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    // Only the first OkClick produced an error, and it names the port field.
    ASSERT_EQ(boxes.Errors().size(), 1);
    EXPECT_TRUE(boxes.Errors()[0].contains(QStringLiteral("№ порта")));
}

TEST(PortSettingsRoundTrip, TheDialogsValuesAreWrittenBackAndEveryOtherLineStays) {
    App();
    QTemporaryDir dir;
    const QString path = DeskSettingsPath(dir.path());
    // The file mixes the keys the program reads with a comment line, a section of its own and an
    // unknown key. All of these must come through the save.
    const QByteArray before =
        "; written by hand\r\n"
        "[Path]\r\nConfigDB=/srv/data\r\n"
        "[COMPORT]\r\nPort=COM2\r\nBaudRate=9600\r\nStopbits=2\r\nParity=2\r\nDatabits=8\r\n"
        "ModemIni=ATZ\r\nbCarrierDetect=1\r\nCommTicketOff=0\r\nCDTimeout=1,5\r\n"
        "[COMSERVER]\r\nClientLibrary=/opt/client.so\r\nCOMPortNum=0\r\nMashineName=old\r\n"
        "[Others]\r\nGlobalPortTyp=0\r\nDefaultPassword=1234\r\nUnknownKey=kept as is\r\n";
    WriteFile(path, before);
    TIniFile ini;
    ini.Load(path);
    TDeskSettings settings = ReadDeskSettings(ini, dir.path());
    TRecordingUi ui;
    TTestEnvironment env;
    TLinkHost host(ui, env);
    ApplyLinkSettings(settings, host.State(), host.PortSettings());

    TScriptedMessageBoxes boxes;
    // The callback drives the real form: transport item 2, a new machine name, port 5, speed 19200
    // and a new init string.
    ApplyPortSettings(host, [&](const TPortDialogValues& values) -> std::optional<TPortDialogValues> {
        TPortSettingsForm form(nullptr, boxes);
        form.SetValues(values);
        WhenModalShows<TPortSettingsForm>([](TPortSettingsForm& shown) {
            shown.findChild<QComboBox*>("ComboBox2")->setCurrentIndex(2);
            shown.findChild<QLineEdit*>("Edit6")->setText(QStringLiteral("сервер-2"));
            shown.findChild<QLineEdit*>("Edit5")->setText(QStringLiteral("5"));
            shown.findChild<QComboBox*>("SpeedComboBox")->setCurrentText(QStringLiteral("19200"));
            shown.findChild<QLineEdit*>("Edit4")->setText(QStringLiteral("AT&F"));
            shown.OkClick();
        });
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.Values();
    });
    // No message box means the dialog raised no refusal.
    EXPECT_TRUE(boxes.Shown().empty());
    CollectLinkSettings(host.State(), host.PortSettings(), settings);
    WriteDeskSettings(ini, settings);
    QString error;
    ASSERT_TRUE(ini.Save(path, &error)) << error.toStdString();

    static const char* script =
        "import configparser, sys\n"
        "p = configparser.RawConfigParser()\n"
        "p.read(sys.argv[1], encoding='utf-8-sig')\n"
        "for s, k in [('Others', 'globalporttyp'), ('COMSERVER', 'mashinename'), ('COMSERVER', 'comportnum'),\n"
        "             ('COMSERVER', 'clientlibrary'), ('COMPORT', 'baudrate'), ('COMPORT', 'modemini')]:\n"
        "    print(p[s][k])\n";
    // Python's configparser reads the saved file independently. GlobalPortTyp is 3 for transport
    // item 2, and COMPortNum is 4 because the shown 5 is stored minus one. ClientLibrary keeps its
    // old value. The final empty string comes from the last newline.
    EXPECT_EQ(QString::fromUtf8(RunDebianPython(script, {path})).split('\n'),
              QStringList({"3", "сервер-2", "4", "/opt/client.so", "19200", "AT&F", ""}));

    // The lines the program does not write are as they were, byte for byte
    // (blank lines only part the sections).
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    // written lists the keys and sections the program rewrites. Every other non-blank line must
    // match the input, in the same order.
    static const QRegularExpression written(
        "^(Port|BaudRate|Stopbits|Parity|Databits|ModemIni|bCarrierDetect|CommTicketOff|COMPortNum|MashineName|"
        "GlobalPortTyp|LogListBox|NRefreshSave|Maximize|Left|Top|Height|Width|vPort\\w+)=|^\\[(View|VIRTUALPORT)\\]");
    auto unwritten = [](const QByteArray& text) {
        QList<QByteArray> lines;
        for (const QByteArray& line : text.split('\n'))
            if (!line.trimmed().isEmpty() && !written.match(QString::fromUtf8(line)).hasMatch())
                lines << line;
        return lines;
    };
    EXPECT_EQ(unwritten(after), unwritten(before));
}
