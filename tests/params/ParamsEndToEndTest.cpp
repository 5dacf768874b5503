// The parameter window's logic with the product's link host and protocol
// against the controller simulator in its own process, over TCP on
// 127.0.0.1.
#include "FakeController.h"
#include "HostTestSupport.h"
#include "QtPrinters.h"
#include "SimProcess.h"

#include "protocol/SimpleProtocol.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <set>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

QString HexOf(const std::vector<uint8_t>& bytes)
{
    QString text;
    for (uint8_t byte : bytes)
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    return text;
}

// The answer to a read of the userware version.
QString VersionAnswer(const char* version)
{
    TWireWriter answer;
    answer.AddByte(0);
    answer.AddByte(0);
    answer.AddByte(kParamUserwareVersion);
    answer.AddString(QString::fromLatin1(version));
    return HexOf(answer.Bytes());
}

QString Hex(std::initializer_list<uint8_t> bytes) { return HexOf(bytes); }

// An answer to a read: kind and code, then each value in its wire type.
QString ReadAnswer(const std::vector<std::pair<uint8_t, TParamValue>>& values)
{
    TWireWriter answer;
    answer.AddByte(0);
    answer.AddByte(0);
    for (const auto& [id, value] : values) {
        answer.AddByte(id);
        WriteParamValue(answer, id, value);
    }
    return HexOf(answer.Bytes());
}

const QString kReadPrefix = QStringLiteral("000000000000");   // 0/0 with password 0
const QString kWritePrefix = QStringLiteral("000200000000");  // 0/2 with password 0

struct TAnswer {
    QString match;
    QString answer;  // empty: silence
};

QByteArray Scenario(const std::vector<TAnswer>& answers)
{
    QJsonArray list;
    for (const TAnswer& entry : answers) {
        QJsonObject object{{"match", entry.match}};
        if (!entry.answer.isEmpty())
            object.insert("answer", entry.answer);
        list.append(object);
    }
    const QJsonObject scenario{{"answers", list}, {"defaultAnswer", "silent"}};
    return QJsonDocument(scenario).toJson(QJsonDocument::Compact);
}

struct TApplicationFirst {
    TApplicationFirst() { EnsureApplication(); }
};

class ParamsEndToEnd : public ::testing::Test, TApplicationFirst, public THostFixture {
protected:
    ParamsEndToEnd()
    {
        host.CreateProtocolObject().SetMaxPacketData(200);
        // generous for a loaded machine; the simulator answers at once
        host.State().ProtocolSettings = {3000, 10000, 2, 3};
        station.Name = U("Стенд");
        station.Address = 0x1AAA;
        station.Typ = 10;
        state.Station = station;
    }
    ~ParamsEndToEnd() override { host.ClosePort(); }

    void Start(const std::vector<TAnswer>& answers)
    {
        // a new simulator for each scenario; the host connects to it anew
        host.ClosePort();
        sim_ = std::make_unique<TSimProcess>();
        QString error;
        ASSERT_TRUE(sim_->Start(QStringLiteral(TC65SIM_PATH), {"--tcp", "0"}, Scenario(answers), error))
            << error.toStdString();
        host.PortSettings().PortType = ptTcp;
        host.PortSettings().Net = {QStringLiteral("127.0.0.1"), sim_->Port()};
    }

    std::unique_ptr<TParamsWindowLogic> Open(bool service, TParamsEnvironment environment = {})
    {
        const auto version = OpenParamsVersion(host, state, ui, QString());
        if (!version)
            return nullptr;
        environment.SetDataAttempts = [this](int32_t attempts) {
            return std::exchange(host.State().ProtocolSettings.DataAttempts, attempts);
        };
        auto logic = std::make_unique<TParamsWindowLogic>(host, state, service, *version, ui, environment);
        logic->BuildInspector();
        return logic;
    }

    // The request messages the simulator got, as lower-case hex.
    QStringList Requests() const
    {
        QStringList hex;
        for (const QJsonObject& event : sim_->Log(QStringLiteral("request")))
            hex << event.value("hex").toString().toLower().remove(u' ');
        return hex;
    }

    QStringList RequestsStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& request : Requests())
            if (request.startsWith(prefix))
                found << request;
        return found;
    }

    bool WaitForRequest(const QString& prefix) const
    {
        return sim_->WaitForLog([&](const TSimProcess::TEvents& log) {
            return std::any_of(log.begin(), log.end(), [&](const QJsonObject& event) {
                return event.value("ev").toString() == u"request" &&
                       event.value("hex").toString().toLower().remove(u' ').startsWith(prefix);
            });
        });
    }

    std::unique_ptr<TSimProcess> sim_;
    TStancDescription station;
    TSelectedState state;
    TScriptedUi ui;
};

TEST_F(ParamsEndToEnd, RowSetsByUserwareAndServiceFlag)
{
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
        Start({{Hex({0, 0, 0, 0, 0, 0, 35}), VersionAnswer(c.version)}, {kReadPrefix, ReadAnswer({})}});
        const auto logic = Open(c.service);
        ASSERT_TRUE(logic) << c.version;
        const auto ids = RowIds(*logic);
        for (uint8_t id : c.present)
            EXPECT_TRUE(ids.contains(id)) << c.version << " id " << int(id);
        for (uint8_t id : c.absent)
            EXPECT_FALSE(ids.contains(id)) << c.version << " id " << int(id);
        logic->ReadFromDevice();
        // the read asks exactly the rows' ids, in row order
        std::vector<uint8_t> asked;
        for (const auto& row : logic->Rows())
            if (!row->IsCategory())
                asked.push_back(logic->RowId(*row));
        ASSERT_TRUE(WaitForRequest(kReadPrefix + HexOf(asked)));
        EXPECT_EQ(Requests().value(1), kReadPrefix + HexOf(asked));
    }
}

TEST_F(ParamsEndToEnd, NewerUserwareAsksFirst)
{
    Start({{Hex({0, 0, 0, 0, 0, 0, 35}), VersionAnswer("3.11.0")}});
    ui.Answer = false;
    EXPECT_FALSE(Open(false));
    ASSERT_EQ(ui.Questions.size(), 1);
    EXPECT_TRUE(ui.Questions[0].startsWith(U("Встроенное ПО (userware) Tessor ТС65 выпущено позднее")));
    ui.Answer = true;
    const auto logic = Open(false);
    ASSERT_TRUE(logic);
    EXPECT_EQ(logic->Version(), 3110000);
}

TEST_F(ParamsEndToEnd, ReadEditWriteAndReread)
{
    const std::vector<std::pair<uint8_t, TParamValue>> before = {
        {14, TParamValue::Int64(5000)}, {17, TParamValue::DWord(200)},
        {143, TParamValue::String(U("10.0.0.1"))}, {9, TParamValue::Boolean(false)}};
    const std::vector<std::pair<uint8_t, TParamValue>> after = {
        {14, TParamValue::Int64(7000)}, {17, TParamValue::DWord(201)}, {143, TParamValue::String(U("10.0.0.2"))}};
    Start({{Hex({0, 0, 0, 0, 0, 0, 35}), VersionAnswer("3.9.4")},
           {kWritePrefix, QStringLiteral("0002")},
           {kReadPrefix + Hex({14, 17, 143}), ReadAnswer(after)},
           {kReadPrefix, ReadAnswer(before)}});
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
    EXPECT_EQ(ui.Errors, QStringList());
    EXPECT_EQ(ui.Infos, QStringList{U("Данные записаны.")});
    const QStringList writes = RequestsStartingWith(kWritePrefix);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0], kWritePrefix + QStringLiteral("0e0000000000001b58") + QStringLiteral("11000000c9") +
                             QStringLiteral("8f0008") + QString::fromLatin1(QByteArray("10.0.0.2").toHex()));
    EXPECT_EQ(Requests().last(), kReadPrefix + QStringLiteral("0e118f"));
    EXPECT_EQ(logic->FindParamRow(14)->Text, U("7 с"));
    EXPECT_EQ(logic->FindParamRow(17)->Text, U("201"));
    EXPECT_EQ(logic->FindParamRow(143)->Text, U("10.0.0.2"));
    EXPECT_TRUE(logic->MayAutoPoll());
}

TEST_F(ParamsEndToEnd, RestartNeededAsksAndSendsOneHotRestart)
{
    Start({{Hex({0, 0, 0, 0, 0, 0, 35}), VersionAnswer("3.9.4")},
           {kWritePrefix, QStringLiteral("0002")},
           {QStringLiteral("0302"), QString()},
           {kReadPrefix, ReadAnswer({{4, TParamValue::DWord(4000)}})}});
    const auto logic = Open(false);
    ASSERT_TRUE(logic);
    logic->ReadFromDevice();
    QString error;
    ASSERT_TRUE(logic->AcceptTypedText(logic->RowIndex(logic->FindParamRow(4)), U("5000"), error));
    ui.Answer = true;
    logic->WriteToDevice();
    ASSERT_EQ(ui.Questions.size(), 1);
    EXPECT_TRUE(ui.Questions[0].contains(U("горячий перезапуск")));
    ASSERT_TRUE(WaitForRequest(QStringLiteral("0302")));
    EXPECT_EQ(RequestsStartingWith(QStringLiteral("0302")), QStringList{QStringLiteral("030200000000")});
    EXPECT_EQ(host.State().ProtocolSettings.DataAttempts, 2) << "restored after the single attempt";
    EXPECT_EQ(ui.Infos.last(), U("Команда горячего перезапуска передана устройству."));
}

TEST_F(ParamsEndToEnd, ClockGoesAnHourEarlierInSummerTime)
{
    const TDateTime noon = QDateTimeToDateTime(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC));
    Start({{Hex({0, 0, 0, 0, 0, 0, 35}), VersionAnswer("3.9.4")},
           {kWritePrefix, QStringLiteral("0002")},
           {kReadPrefix, ReadAnswer({{0, TParamValue::DateTime(noon)}, {68, TParamValue::Boolean(true)}})}});
    TParamsEnvironment environment;
    environment.Zone = QTimeZone("Europe/Berlin");
    environment.Now = [] { return QDateTime(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC); };
    const auto logic = Open(false, environment);
    ASSERT_TRUE(logic);
    logic->ReadFromDevice();
    logic->InspectorEdited(logic->RowIndex(logic->FindParamRow(0)));
    logic->WriteToDevice();
    const QStringList writes = RequestsStartingWith(kWritePrefix);
    ASSERT_EQ(writes.size(), 1);
    TWireWriter expected;
    expected.AddByte(0);
    expected.AddDateTime(noon - 1.0 / 24);
    EXPECT_EQ(writes[0], kWritePrefix + HexOf(expected.Bytes()));
}

}  // namespace
