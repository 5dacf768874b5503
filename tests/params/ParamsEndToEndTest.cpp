// The parameter window's logic with the product's link host and protocol
// against the controller simulator in its own process, over TCP on
// 127.0.0.1.
#include "FakeController.h"
#include "HostTestSupport.h"
#include "QtPrinters.h"
#include "SimProcess.h"

#include "protocol/SimpleProtocol.h"

#include "params/CheckListForms.h"
#include "params/ConnectionForms.h"
#include "params/LightingForms.h"
#include "params/TimeServersForm.h"
#include "params/ValueEditors.h"

#include "ModalDialogs.h"
#include "WidgetApplication.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Two lower-case hex digits per byte with no separators, matching how Requests normalises the
// simulator log; {0x0E, 0x11} gives 0e11.
QString HexOf(const std::vector<uint8_t>& bytes) {
    QString text;
    for (uint8_t byte : bytes)
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    return text;
}

// Kind and code followed by four zero bytes. Matching on this prefix separates reads from writes
// and from the 0302 restart in the request log.
const QString kReadPrefix = QStringLiteral("000000000000");   // 0/0 with password 0
const QString kWritePrefix = QStringLiteral("000200000000");  // 0/2 with password 0

// The simulated controller with these parameter values; the others start
// at zero, the empty text or false.
QByteArray Scenario(const QJsonObject& params) {
    // The whole scenario goes to the simulator as one compact JSON document; parameter ids are
    // keys written in decimal, such as "17".
    const QJsonObject controller{{"params", params}, {"restartSilenceMs", 200}};
    return QJsonDocument(QJsonObject{{"controller", controller}}).toJson(QJsonDocument::Compact);
}

// A widget application: the value editors are real dialogs.
class ParamsEndToEnd : public ::testing::Test, TApplicationFirst, public THostFixture {
protected:
    // The protocol, its timeouts and the selected station are set once here. Start changes only
    // the port, so these settings hold for every scenario within one test.
    ParamsEndToEnd() {
        host.CreateProtocolObject().SetMaxPacketData(200);
        // generous for a loaded machine; the simulator answers at once
        host.State().ProtocolSettings = {3000, 10000, 2, 3};
        station.Name = U("Стенд");
        station.Address = 0x1AAA;
        station.Typ = 10;
        state.Station = station;
    }
    // Closes the host's link before the members, sim_ among them, are destroyed.
    ~ParamsEndToEnd() override { host.ClosePort(); }

    // ASSERT_TRUE in a void helper only returns from Start. The calling test carries on and then
    // fails at its next step against the missing simulator.
    void Start(const QJsonObject& params) {
        // a new simulator for each scenario; the host connects to it anew
        host.ClosePort();
        sim_ = std::make_unique<TSimProcess>();
        QString error;
        ASSERT_TRUE(sim_->Start(QStringLiteral(TC65SIM_PATH), {"--tcp", "0"}, Scenario(params), error))
            << error.toStdString();
        // The port is read back from the simulator after it starts, not fixed here, so each
        // scenario connects to its own process.
        host.PortSettings().PortType = TPortType::Tcp;
        host.PortSettings().Net = {QStringLiteral("127.0.0.1"), sim_->Port()};
    }

    // OpenParamsVersion obtains the userware version first and may ask the operator through ui. If
    // it yields nothing, no window logic is built. Otherwise the logic gets the host's link
    // settings and fills its rows through BuildInspector.
    std::unique_ptr<TParamsWindowLogic> Open(bool service, TParamsEnvironment environment = {}) {
        const auto version = OpenParamsVersion(host, state, ui, QString());
        if (!version)
            return nullptr;
        environment.LinkSettings = &host.State().ProtocolSettings;
        auto logic = std::make_unique<TParamsWindowLogic>(host, state, service, *version, ui, ui, environment);
        logic->BuildInspector();
        return logic;
    }

    // The request messages the simulator got, as lower-case hex.
    QStringList Requests() const {
        QStringList hex;
        for (const QJsonObject& event : sim_->Log(QStringLiteral("request")))
            hex << event.value("hex").toString().toLower().remove(u' ');
        return hex;
    }

    QStringList RequestsStartingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& request : Requests())
            if (request.startsWith(prefix))
                found << request;
        return found;
    }

    // Needed for a command the controller does not answer, such as the hot restart, whose request
    // may reach the simulator log only after WriteToDevice returns. It waits until a request with
    // this prefix is logged.
    bool WaitForRequest(const QString& prefix) const {
        return sim_->WaitForLog([&](const TSimProcess::TEvents& log) {
            return std::any_of(log.begin(), log.end(), [&](const QJsonObject& event) {
                return event.value("ev").toString() == u"request" &&
                       event.value("hex").toString().toLower().remove(u' ').startsWith(prefix);
            });
        });
    }

    // One simulator per scenario, replaced on each Start.
    std::unique_ptr<TSimProcess> sim_;
    TStancDescription station;
    TSelectedState state;
    // Serves as both the logic's message boxes and its window UI, and holds the questions, errors
    // and infos the tests check.
    TScriptedUi ui;
};

// The row set depends on the version and the service flag: id 25 appears only in service mode, and
// 92 appears only from 3.0.0 onwards.
TEST_F(ParamsEndToEnd, RowSetsByUserwareAndServiceFlag) {
    struct TPlanCase {
        const char* version;
        bool service;
        std::vector<uint8_t> present;
        std::vector<uint8_t> absent;
    };
    const TPlanCase cases[] = {
        {"2.0.6", false, {1, 70, 90}, {92, 25, 2}},
        {"2.0.6", true, {1, 70, 90, 25}, {92, 2}},
        {"3.0.0", false, {92, 98, 90}, {25, 106}},
        {"3.0.0", true, {92, 25}, {106}},
    };
    for (const TPlanCase& c : cases) {
        Start({{"35", c.version}, {"17", 200}, {"25", true}});
        const auto logic = Open(c.service);
        ASSERT_TRUE(logic) << c.version;
        const auto ids = RowIds(*logic);
        for (uint8_t id : c.present)
            EXPECT_TRUE(ids.contains(id)) << c.version << " id " << int(id);
        for (uint8_t id : c.absent)
            EXPECT_FALSE(ids.contains(id)) << c.version << " id " << int(id);
        logic->ReadFromDevice();
        // the read asks exactly the rows' ids, in row order, and every value arrives
        std::vector<uint8_t> asked;
        for (const auto& row : logic->Rows())
            if (!row->IsCategory())
                asked.push_back(row->Id());
        // Request 0 is the version read made by Open, so ReadFromDevice's read is request 1. It
        // must list every row id, in row order.
        EXPECT_EQ(Requests().value(1), kReadPrefix + HexOf(asked));
        EXPECT_EQ(logic->FindParamRow(17)->Text, U("200"));
        EXPECT_EQ(logic->FindParamRow(35)->Text, QString::fromLatin1(c.version));
        if (c.service) {
            EXPECT_EQ(logic->FindParamRow(25)->Text, U("1"));
        }
        EXPECT_TRUE(ui.Errors().isEmpty()) << ui.Errors().join(u'\n').toStdString();
    }
}

// 3.11.0 makes Open ask one question first. No gives no logic; Yes opens with version 3110000,
// which shows how a.b.c becomes a*1000000 + b*10000 + c*100 (3.9.4 is 3090400).
TEST_F(ParamsEndToEnd, NewerUserwareAsksFirst) {
    Start({{"35", "3.11.0"}});
    ui.SetUnscriptedAnswer(TMessageAnswer::No);
    EXPECT_FALSE(Open(false));
    ASSERT_EQ(ui.Questions().size(), 1);
    EXPECT_TRUE(ui.Questions()[0].startsWith(U("Встроенное ПО (userware) Tessor ТС65 выпущено позднее")));
    ui.SetUnscriptedAnswer(TMessageAnswer::Yes);
    const auto logic = Open(false);
    ASSERT_TRUE(logic);
    EXPECT_EQ(logic->Version(), 3110000);
}

// Only the three edited rows are written, in one request, each as an id byte followed by its
// value: 0e then Int64 7000 (1b58); 11 then 0xc9, which is 201; 8f then the length 0008 and the
// bytes of 10.0.0.2. Only those ids are then read back.
TEST_F(ParamsEndToEnd, ReadEditWriteAndReread) {
    Start({{"35", "3.9.4"}, {"14", 5000}, {"17", 200}, {"143", "10.0.0.1"}, {"9", false}});
    const auto logic = Open(false);
    ASSERT_TRUE(logic);
    logic->ReadFromDevice();
    EXPECT_EQ(logic->FindParamRow(14)->Text, U("5 с"));
    EXPECT_EQ(logic->FindParamRow(17)->Text, U("200"));
    EXPECT_EQ(logic->FindParamRow(143)->Text, U("10.0.0.1"));
    EXPECT_EQ(logic->FindParamRow(9)->Text, U("0"));

    QString error;
    const auto type = [&](uint8_t id, const char* text) {
        ASSERT_TRUE(logic->AcceptTypedText(logic->RowIndex(logic->FindParamRow(id)), U(text), error));
    };
    type(14, "7 с");
    type(17, "201");
    type(143, "10.0.0.2");
    logic->WriteToDevice();
    EXPECT_EQ(ui.Errors(), QStringList());
    EXPECT_EQ(ui.Infos(), QStringList{U("Данные записаны.")});
    const QStringList writes = RequestsStartingWith(kWritePrefix);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0], kWritePrefix + QStringLiteral("0e0000000000001b58") + QStringLiteral("11000000c9") +
                             QStringLiteral("8f0008") + QString::fromLatin1(QByteArray("10.0.0.2").toHex()));
    // the re-read asks the written ids and shows what the controller now holds
    EXPECT_EQ(Requests().last(), kReadPrefix + QStringLiteral("0e118f"));
    EXPECT_EQ(logic->FindParamRow(14)->Text, U("7 с"));
    EXPECT_EQ(logic->FindParamRow(17)->Text, U("201"));
    EXPECT_EQ(logic->FindParamRow(143)->Text, U("10.0.0.2"));
    EXPECT_TRUE(logic->MayAutoPoll());
    // A fresh full read confirms that the controller itself holds 201, not just the row.
    logic->ReadFromDevice();
    EXPECT_EQ(logic->FindParamRow(17)->Text, U("201"));
}

// Changing id 4 makes the write ask one question about a hot restart. After Yes, the 0302 command
// is sent exactly once, with a single attempt, and DataAttempts returns to the configured 2
// afterwards.
TEST_F(ParamsEndToEnd, RestartNeededAsksAndSendsOneHotRestart) {
    Start({{"35", "3.9.4"}, {"4", 4000}});
    const auto logic = Open(false);
    ASSERT_TRUE(logic);
    logic->ReadFromDevice();
    QString error;
    ASSERT_TRUE(logic->AcceptTypedText(logic->RowIndex(logic->FindParamRow(4)), U("5000"), error));
    ui.SetUnscriptedAnswer(TMessageAnswer::Yes);
    logic->WriteToDevice();
    ASSERT_EQ(ui.Questions().size(), 1);
    EXPECT_TRUE(ui.Questions()[0].contains(U("горячий перезапуск")));
    ASSERT_TRUE(WaitForRequest(QStringLiteral("0302")));
    EXPECT_EQ(RequestsStartingWith(QStringLiteral("0302")), QStringList{QStringLiteral("030200000000")});
    EXPECT_EQ(host.State().ProtocolSettings.DataAttempts, 2) << "restored after the single attempt";
    EXPECT_EQ(ui.Infos().last(), U("Команда горячего перезапуска передана устройству."));
}

TEST_F(ParamsEndToEnd, ClockGoesAnHourEarlierInSummerTime) {
    Start({{"35", "3.9.4"}, {"0", "2024-07-01T12:00:00"}, {"68", true}});
    TParamsEnvironment environment;
    environment.Zone = QTimeZone("Europe/Berlin");
    // A fixed Now and zone make the clock conversion independent of the machine running the test.
    environment.Now = [] { return QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC); };
    const auto logic = Open(false, environment);
    ASSERT_TRUE(logic);
    logic->ReadFromDevice();
    // the controller's clock runs on: set the row to noon and mark it
    const int clock = logic->RowIndex(logic->FindParamRow(0));
    logic->Row(clock).Text = U("01.07.2024 12:00:00");
    // Setting Text directly skips the typed-text path, so the row is marked as edited here to get
    // it written.
    logic->InspectorEdited(clock);
    logic->WriteToDevice();
    const QStringList writes = RequestsStartingWith(kWritePrefix);
    ASSERT_EQ(writes.size(), 1);
    // Typed as 12:00 on 1 July with the Berlin zone, the clock is written as id 0 followed by
    // 11:00 UTC, the hour earlier that the test name states.
    TWireWriter expected;
    expected.AddByte(0);
    expected.AddDateTime(QDateTimeToDateTime(QDateTime(QDate(2024, 7, 1), QTime(11, 0), Qt::UTC)));
    EXPECT_EQ(writes[0], kWritePrefix + HexOf(expected.Bytes()));
}

// Acts on the value editor once it runs modally, then confirms or cancels it.
void WhenEditorShows(std::function<void(QDialog&)> act, bool confirm = true) {
    // The handler is registered before the dialog opens and acts once the dialog is modal. accept
    // or reject then closes the dialog, so RunValueEditor can return.
    WhenModalShows<QDialog>([act, confirm](QDialog& dialog) {
        act(dialog);
        confirm ? dialog.accept() : dialog.reject();
    });
}

template <typename TDialog>
std::function<void(QDialog&)> On(std::function<void(TDialog&)> act) {
    return [act](QDialog& dialog) {
        // If a different dialog class shows, the ASSERT fails and the handler returns without
        // acting, so the dialog still gets accepted or rejected.
        auto* typed = dynamic_cast<TDialog*>(&dialog);
        ASSERT_TRUE(typed);
        act(*typed);
    };
}

// Rows are list positions and may come in any order; {4, 0, 2} ticks registers 5, 1 and 3, which
// are written as mask 21.
void Tick(QListWidget* list, std::initializer_list<int> rows) {
    for (int row : rows)
        list->item(row)->setCheckState(Qt::Checked);
}

TEST_F(ParamsEndToEnd, EachValueEditorWritesThroughItsDialog) {
    TValueEditorSettings settings;
    settings.ServerCatalogue =
        qEnvironmentVariable("DESK_SOURCE_DIR") + QStringLiteral("/console/app/sntp-servers.xml");
    THostsHierarchy shipped;
    // LoadServerCatalogue gives nullopt on success. The recommended servers it loads are the
    // expected value for id 5.
    ASSERT_EQ(LoadServerCatalogue(shipped, settings.ServerCatalogue), std::nullopt);
    ASSERT_FALSE(shipped.Recommended.isEmpty());
    const TValueEditorFactory factory = [&](TValueEditorKind kind) { return CreateValueEditor(kind, settings, ui); };

    struct TCase {
        const char* version;
        uint8_t id;
        QJsonValue initial;
        std::function<void(QDialog&)> act;
        std::function<void(TWireWriter&)> written;  // the value as the controller must get it
        QString shown;                              // the row after the re-read
    } cases[] = {
        {"3.10.1", 1, U("bearer_type=gprs;access_point=internet.mts.ru;username=kqv;password=kqv"),
         On<TSocketForm>([](TSocketForm& d) {
             // setCurrentIndex does not emit activated, so the test emits it to run the form's
             // handler for profile 3, as a user's choice would.
             d.cbProfile->setCurrentIndex(3);
             emit d.cbProfile->activated(3);
         }),
         [](TWireWriter& w) { w.AddString(U("bearer_type=gprs;access_point=internet.tele2.ru")); },
         U("internet.tele2.ru")},
        {"3.10.1", 70, U("baudrate=9600;bitsperchar=8;stopbits=1;parity=none;autocts=off;autorts=off"),
         On<TCommForm>([](TCommForm& d) {
             SelectComboItem(d.cbBaudrate, U("115200"));
             SelectComboItem(d.cbParity, U("E"));
         }),
         [](TWireWriter& w) {
             w.AddString(U("baudrate=115200;bitsperchar=8;stopbits=1;parity=even;autocts=off;autorts=off"));
         },
         U("115200 8E1")},
        {"3.10.1", 8, 10800000, On<TTimeZoneForm>([](TTimeZoneForm& d) {
             d.lbTimeZones->setCurrentItem(d.lbTimeZones->findItems(U("(GMT+05:45)"), Qt::MatchStartsWith).first());
         }),
         [](TWireWriter& w) { w.AddInt64(20700000); }, U("GMT+05:45")},
        {"3.0.0", 90, 0, On<TRegModesEditor>([](TRegModesEditor& d) {
             Tick(d.List(), {4, 0, 2});
         }),
         [](TWireWriter& w) { w.AddDWord(21); }, U("1;3;5")},
        {"3.10.1", 92, U(""), On<TECodesForm>([](TECodesForm& d) {
             // Positions 12 and 0 are written as 3001;5001, in list order rather than the order
             // they were ticked.
             Tick(d.List(), {12, 0});
         }),
         [](TWireWriter& w) { w.AddString(U("3001;5001")); }, U("3001;5001")},
        {"3.10.1", 180, U("100;100;100;100"), On<TBrigtnessLevel>([](TBrigtnessLevel& d) { d.Recommended(); }),
         [](TWireWriter& w) { w.AddString(U("250;200;200;175")); }, U("250;200;200;175")},
        {"3.10.1", 181, U("1.1.0;8.3.0"), On<THolidays>([](THolidays& d) {
             // Day 23, month 2 and combo index 3 form the item 23.2.3, which the expected text
             // shows placed between the two existing items.
             d.Edit1->setText(U("23"));
             d.Edit2->setText(U("2"));
             d.ComboBox1->setCurrentIndex(3);
             d.AddClicked();
         }),
         [](TWireWriter& w) { w.AddString(U("1.1.0;23.2.3;8.3.0")); }, U("1.1.0;23.2.3;8.3.0")},
        {"3.10.1", 5, U("sntp:a.example"), On<TTimeServersForm>([](TTimeServersForm& d) { d.RecommendedClicked(); }),
         [&](TWireWriter& w) { w.AddString(shipped.Recommended); }, shipped.Recommended},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.id));
        Start({{"35", c.version}, {QString::number(c.id), c.initial}});
        const auto logic = Open(false);
        ASSERT_TRUE(logic);
        logic->ReadFromDevice();
        const int row = logic->RowIndex(logic->FindParamRow(c.id));
        ASSERT_GE(row, 0);
        WhenEditorShows(c.act);
        ASSERT_TRUE(logic->RunValueEditor(row, factory));
        logic->WriteToDevice();
        EXPECT_EQ(ui.Errors(), QStringList());
        TWireWriter expected;
        expected.AddByte(c.id);
        c.written(expected);
        // Exactly one write request, carrying only this id.
        EXPECT_EQ(RequestsStartingWith(kWritePrefix), QStringList{kWritePrefix + HexOf(expected.Bytes())});
        EXPECT_EQ(logic->FindParamRow(c.id)->Text, c.shown);
    }

    // Cancel, and OK with nothing chosen, change nothing and send nothing.
    Start({{"35", "3.10.1"}, {"70", U("baudrate=9600;parity=none")}, {"8", 10800000}});
    const auto logic = Open(false);
    ASSERT_TRUE(logic);
    logic->ReadFromDevice();
    WhenEditorShows([](QDialog&) {});  // the serial lists start without a choice
    EXPECT_FALSE(logic->RunValueEditor(logic->RowIndex(logic->FindParamRow(70)), factory));
    WhenEditorShows(On<TTimeZoneForm>([](TTimeZoneForm& d) { d.lbTimeZones->setCurrentRow(0); }), false);
    EXPECT_FALSE(logic->RunValueEditor(logic->RowIndex(logic->FindParamRow(8)), factory));
    EXPECT_FALSE(logic->IsModified());
    logic->WriteToDevice();
    EXPECT_TRUE(RequestsStartingWith(kWritePrefix).isEmpty());
}

// OK with only the rate chosen is the operator's change: the row shows the
// incomplete text and is marked, and the write refuses it with the serial
// check's message instead of sending it.
TEST_F(ParamsEndToEnd, SerialEditorWithOnlyTheRateChosenMarksTheRowAndTheWriteRefusesIt) {
    const TValueEditorFactory factory = [&](TValueEditorKind kind) {
        return CreateValueEditor(kind, TValueEditorSettings{}, ui);
    };
    Start({{"35", "3.10.1"}, {"70", U("baudrate=9600;parity=none")}});
    const auto logic = Open(false);
    ASSERT_TRUE(logic);
    logic->ReadFromDevice();
    const int row = logic->RowIndex(logic->FindParamRow(70));
    WhenEditorShows(On<TCommForm>([](TCommForm& d) { SelectComboItem(d.cbBaudrate, U("9600")); }));
    ASSERT_TRUE(logic->RunValueEditor(row, factory));
    // The dialog's text for a rate alone is 9600 followed by a space where the other fields would
    // go. The row is marked Modified.
    EXPECT_EQ(logic->Row(row).Text, U("9600 "));
    EXPECT_EQ(logic->Row(row).Mark, TRowMark::Modified);
    logic->WriteToDevice();
    // The write checks the value before sending: the serial check reports the rate as missing, so
    // no write request is sent.
    EXPECT_EQ(ui.Errors(), QStringList{U("Не задана скорость обмена данными.")});
    EXPECT_TRUE(RequestsStartingWith(kWritePrefix).isEmpty());
    EXPECT_EQ(logic->Row(row).Text, U("9600 ")) << "the operator's choice stays to be completed";

    // completed afterwards, it is merged into the device's own string
    WhenEditorShows(On<TCommForm>([](TCommForm& d) {
        SelectComboItem(d.cbBaudrate, U("9600"));
        SelectComboItem(d.cbBitsPerChar, U("8"));
        SelectComboItem(d.cbParity, U("E"));
        SelectComboItem(d.cbStopBits, U("1"));
    }));
    ASSERT_TRUE(logic->RunValueEditor(row, factory));
    // With all four lists chosen, the row shows rate, then bits, parity letter and stop bits, as
    // 115200 8E1 did for the full string.
    EXPECT_EQ(logic->Row(row).Text, U("9600 8E1"));
}

}  // namespace
