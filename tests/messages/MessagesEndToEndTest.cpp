// The product's messages over the product's link host and packet protocol,
// over TCP and over a pseudo-terminal, against the simulator in its own
// process playing the controller model.
#include "../host/HostTestSupport.h"

#include "SimProcess.h"
#include "messages/TC65.h"
#include "messages/TC65Consts.h"
#include "protocol/SimpleProtocol.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>

namespace {

using Bytes = std::vector<uint8_t>;

// Equals "password" in ControllerState, so the host's requests are accepted until a test changes
// the controller's password.
constexpr int32_t kPassword = 777;
// Equals "restartSilenceMs" in the scenario; the last test checks that every restart log entry
// carries it.
constexpr int kRestartSilenceMs = 300;

enum class TTransport { Tcp, Pty };

// The scenario the simulator plays: parameter values keyed by id as text, input bits, state text,
// canned AT answers, one channel, a schedule and the restart silence. Tests copy it and add events
// or scripted errors before starting.
QJsonObject ControllerState() {
    return QJsonDocument::fromJson(R"({
      "password": 777,
      "params": {"35": "3.10.1", "41": 17, "43": "3000000000", "69": true, "4": 9000,
                 "114": "1970-01-01T08:30:00", "36": "2021-04-05T06:07:08"},
      "inputs": 513,
      "stateText": "Состояние: норма\rCSQ: 17",
      "at": {"AT+CGMR": "\r\nREVISION 02.000\r\n\r\nOK\r\n"},
      "channels": [{"name": "COM0", "client": 10, "connected": true, "minAddress": 1, "maxAddress": 65535,
                    "incoming": 12, "outgoing": 34}],
      "schedule": [{"month": 0, "day": 1, "points": "9200"}],
      "restartSilenceMs": 300
    })")
        .object();
}

// One simulator process and a link host connected to it.
class MessagesEndToEnd : public ::testing::TestWithParam<TTransport> {
protected:
    // The host's timers need the application before the fixture makes the host.
    static void SetUpTestSuite() { EnsureApplication(); }

    // Starts the simulator with this state under "controller", then points the host at it and
    // opens the port. Over TCP the host uses the port the simulator reports. Over the
    // pseudo-terminal, a serial port name is mapped to the device address the simulator opened. A
    // failed ASSERT returns early with the port left closed.
    void StartSimulator(QJsonObject controller) {
        EnsureApplication();
        const QJsonObject scenario{{QStringLiteral("controller"), controller}};
        // With "--tcp 0" the listening port is taken afterwards from sim_.Port(), not from the
        // command line.
        const QStringList line = GetParam() == TTransport::Tcp
                                     ? QStringList{QStringLiteral("--tcp"), QStringLiteral("0")}
                                     : QStringList{QStringLiteral("--pty")};
        QString error;
        ASSERT_TRUE(sim_.Start(TSimProcess::Program(QStringLiteral(TC65SIM_PATH)), line,
                               QJsonDocument(scenario).toJson(), error))
            << error.toStdString();

        TPortSettings& ports = host_.PortSettings();
        if (GetParam() == TTransport::Tcp) {
            ports.PortType = TPortType::Tcp;
            ports.Net = {QStringLiteral("127.0.0.1"), sim_.Port()};
        } else {
            ports.PortType = TPortType::Serial;
            ports.Serial.Port = QStringLiteral("COM9");
            ports.Serial.DeviceMap = {{QStringLiteral("COM9"), sim_.Address()}};
            ports.Serial.Parity = 0;
            ports.Serial.Stopbits = 0;
        }
        // With at most 200 data bytes per packet, the 300-byte file blocks and the year schedule
        // cannot fit in one packet.
        host_.CreateProtocolObject().SetMaxPacketData(200);
        TProtocolSettings& settings = host_.State().ProtocolSettings;
        settings.DataTimeout = 15000;
        settings.ReceiptTimeout = 5000;
        settings.DataAttempts = 5;
        // The host sends this password with every request, matching the scenario's 777.
        host_.State().DevicePassword.Password = kPassword;
        state_.Station.Address = 0x1AAA;
        state_.Station.Typ = 10;
        state_.Station.Name = QStringLiteral("Симулятор");
        ASSERT_TRUE(host_.OpenPort());
    }

    // The host's port is closed before the simulator process is stopped.
    void TearDown() override {
        host_.ClosePort();
        sim_.Stop();
    }

    std::vector<QJsonObject> LogEntries(const char* event) const { return sim_.Log(QString::fromLatin1(event)); }

    std::unique_ptr<TC65Response> Run(const TC65Request& request) { return request.Execute(host_, state_); }
    std::unique_ptr<TC65Response> Run(uint8_t kind, uint8_t code) { return Run(TC65Request(kind, code)); }

    // Checks that the request got an answer with the given status and tags any failure with
    // kind/code. The response is returned even when null, so callers that dereference it depend on
    // this check passing.
    std::unique_ptr<TC65Response> Expect(const TC65Request& request, uint8_t status) {
        std::unique_ptr<TC65Response> response = Run(request);
        EXPECT_NE(response, nullptr) << int(request.Kind) << "/" << int(request.Code);
        if (response) {
            EXPECT_EQ(response->Status, status) << int(request.Kind) << "/" << int(request.Code);
        }
        return response;
    }

    // host_ is built from ui_ and env_, which are declared above it and so are constructed first.
    TSimProcess sim_;
    TRecordingUi ui_;
    TTestEnvironment env_;
    TLinkHost host_{ui_, env_};
    TSelectedState state_;
};

TEST_P(MessagesEndToEnd, ParametersOfEveryTypeAreReadWrittenAndReadBack) {
    StartSimulator(ControllerState());
    // Seven parameters, one per value type, requested in scenario order. Each answer entry is an
    // id byte followed by the value.
    const auto initial = RequestParams({35, 41, 43, 69, 4, 114, 36}, host_, state_);
    ASSERT_NE(initial, nullptr);
    // Date-times are days as reals. 1970-01-01 08:30 is 25569 whole days plus 8.5/24.
    const std::pair<uint8_t, TParamValue> expected[] = {
        {35, TParamValue::String(QStringLiteral("3.10.1"))},
        {41, TParamValue::Byte(17)},
        {43, TParamValue::Int64(3000000000)},
        {69, TParamValue::Boolean(true)},
        {4, TParamValue::DWord(9000)},
        {114, TParamValue::DateTime(25569.0 + 8.5 / 24)},
        {36, TParamValue::DateTime(QDateTimeToDateTime(QDateTime(QDate(2021, 4, 5), QTime(6, 7, 8))))},
    };
    for (const auto& [id, value] : expected) {
        EXPECT_EQ(initial->ReadByte(), id);
        EXPECT_EQ(ReadParamValue(*initial, id), value) << int(id);
    }
    int32_t version = 0;
    // The version text "3.10.1" of parameter 35 is expected to read as the number 3100100.
    EXPECT_EQ(ReadUserwareVersion(version, host_, state_), 3100100);

    const std::pair<uint8_t, TParamValue> written[] = {
        {125, TParamValue::Byte(2)},
        {4, TParamValue::DWord(4001)},
        {7, TParamValue::Int64(-120000)},
        {3, TParamValue::String(QStringLiteral("сбор.example.org"))},
        {0, TParamValue::DateTime(QDateTimeToDateTime(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))))},
        {115, TParamValue::DateTime(25569.0 + 22.25 / 24)},
        {68, TParamValue::Boolean(true)},
    };
    // Kind 0 code 2 writes several parameters in one request, each as an id byte followed by its
    // value. It is answered with no data.
    TC65Request write(0, 2);
    std::vector<uint8_t> ids;
    for (const auto& [id, value] : written) {
        write.AddByte(id);
        WriteParamValue(write, id, value);
        ids.push_back(id);
    }
    Expect(write, rsNoData);
    const auto readBack = RequestParams(ids, host_, state_);
    ASSERT_NE(readBack, nullptr);
    for (const auto& [id, value] : written) {
        EXPECT_EQ(readBack->ReadByte(), id);
        const std::optional<TParamValue> read = ReadParamValue(*readBack, id);
        ASSERT_TRUE(read) << int(id);
        // 120.0 / 86400 is a two-minute tolerance expressed in days.
        if (id == piDateTime)  // the controller's clock has run on meanwhile
            EXPECT_NEAR(read->RealValue(), value.RealValue(), 120.0 / 86400);
        else
            EXPECT_EQ(*read, value) << int(id);
    }

    // The controller's password becomes 4000000000 while the host still sends 777, so the next
    // request is refused with the wrong-password text. Once the host stores the same 32 bits as a
    // signed value, the request is answered.
    TC65Request password(0, 2);
    password.AddByte(piPassword);
    password.AddDWord(4000000000u);
    Expect(password, rsNoData);
    EXPECT_EQ(RequestErrorText(Run(6, 1).get()), QStringLiteral("Неверный пароль."));
    host_.State().DevicePassword.Password = static_cast<int32_t>(4000000000u);
    Expect(TC65Request(6, 1), rsData);
}

TEST_P(MessagesEndToEnd, EventsOfEveryRegisterWithinAnIntervalAndClearing) {
    QJsonObject controller = ControllerState();
    QJsonObject registers;
    // Each of the seven registers gets one event inside the January window and one in March
    // outside it.
    for (int reg = 0; reg < 7; ++reg) {
        // Each event's argument is 35 + reg, which the test expects to be shown as that
        // parameter's name.
        registers[QString::number(reg)] = QJsonArray{
            QJsonObject{{QStringLiteral("time"), QStringLiteral("2026-01-10T10:00:00")},
                        {QStringLiteral("code"), 5004},
                        {QStringLiteral("arg"), 35 + reg}},
            QJsonObject{{QStringLiteral("time"), QStringLiteral("2026-03-10T10:00:00")},
                        {QStringLiteral("code"), 5006},
                        {QStringLiteral("arg"), 0}},
        };
    }
    controller[QStringLiteral("events")] = registers;
    StartSimulator(controller);

    const TDateTime start = QDateTimeToDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    const TDateTime end = QDateTimeToDateTime(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    // Kind 1 with the register as code, and start and end date-times, asks for that register's
    // events in the window. Events are read until ReadEvent yields none; a null response gives an
    // empty list.
    const auto readEvents = [&](uint8_t reg) {
        TC65Request request(1, reg);
        request.AddDateTime(start);
        request.AddDateTime(end);
        std::vector<TC65Event> events;
        if (const auto response = Run(request))
            while (auto event = response->ReadEvent())
                events.push_back(*event);
        return events;
    };
    for (uint8_t reg = 0; reg < 7; ++reg) {
        const std::vector<TC65Event> events = readEvents(reg);
        ASSERT_EQ(events.size(), 1u) << int(reg);
        EXPECT_EQ(events[0].CodeText(), QStringLiteral("Изменение конфигурации"));
        EXPECT_EQ(events[0].ArgText(), ParamDescName(35 + reg));
        EXPECT_EQ(DateTimeToText(events[0].Time), QStringLiteral("10.01.2026 10:00:00"));
    }
    // Kind 1 code 31 clears the events. Its answer leaves exactly one unread byte, and afterwards
    // every register reads empty in the same window.
    const auto cleared = Expect(TC65Request(1, 31), rsData);
    EXPECT_EQ(cleared->Remaining(), 1u);
    for (uint8_t reg = 0; reg < 7; ++reg)
        EXPECT_TRUE(readEvents(reg).empty()) << int(reg);
}

TEST_P(MessagesEndToEnd, CommandsFilesInputsOutputsChannelsAndTexts) {
    StartSimulator(ControllerState());
    // A 300-byte pattern; i * 7 wraps modulo 256.
    Bytes file(300);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i * 7);
    // The block is sent twice under the same name: first without appending, then appending.
    for (const bool append : {false, true}) {
        TC65Request block(2, 0);
        block.AddString(QStringLiteral("KW.JAR.upd"));
        block.AddDWord(static_cast<uint32_t>(file.size()));
        block.AddBoolean(append);
        block.AddBytes(file);
        Expect(block, rsNoData);
    }

    TC65Request at(3, 5);
    at.AddString(QStringLiteral("AT+CGMR"));
    EXPECT_EQ(Expect(at, rsData)->ReadString(), QStringLiteral("\r\nREVISION 02.000\r\n\r\nOK\r\n"));
    // Each of these codes answers with exactly one byte of data.
    for (uint8_t code : {0, 6, 8, 10, 12})
        EXPECT_EQ(Expect(TC65Request(3, code), rsData)->Remaining(), 1u) << int(code);

    EXPECT_EQ(Expect(TC65Request(6, 1), rsData)->ReadString(), QStringLiteral("Состояние: норма\rCSQ: 17"));
    const auto channels = Expect(TC65Request(6, 0), rsData);
    EXPECT_EQ(channels->ReadString(), QStringLiteral("COM0"));
    EXPECT_EQ(channels->ReadByte(), 10);

    // The scenario's inputs 513 read as 0x201. After setting input 2 and switching contactor 2 on,
    // the reading is 0x205, which adds bit value 4.
    EXPECT_EQ(Expect(TC65Request(5, 0), rsData)->ReadDWord(), 0x201u);
    TC65Request set(5, 1);
    set.AddDWord(2);
    set.AddBoolean(true);
    Expect(set, rsNoData);
    TC65Request pulse(5, 2);
    pulse.AddDWord(0);
    pulse.AddInt64(200);
    Expect(pulse, rsNoData);
    TC65Request contactorOn(5, 3);
    contactorOn.AddByte(2);
    Expect(contactorOn, rsNoData);
    EXPECT_EQ(Expect(TC65Request(5, 0), rsData)->ReadDWord(), 0x205u);
    TC65Request contactorOff(5, 4);
    contactorOff.AddByte(2);
    Expect(contactorOff, rsNoData);
}

TEST_P(MessagesEndToEnd, ScheduleAndCorrectionsAreWrittenAndReadBack) {
    StartSimulator(ControllerState());
    TAsunoDayList initial = Expect(TC65Request(7, 0), rsData)->ReadDayList();
    ASSERT_EQ(initial.Count(), 1);
    // The scenario's single schedule day reads back with its first point at hour 18.
    EXPECT_EQ(initial.Items(0).Items(0).GetHour(), 18);

    TAsunoDayList year;
    year.Fill();
    // Every third slot of the filled year gets two points: 07:15 with no switches, and 17:40 with
    // KM1 and KM3 and slot % 4 as the last argument.
    for (int slot = 0; slot < TAsunoDayList::SlotCount; slot += 3) {
        year.Items(slot).Add(7, 15, 0, 0);
        year.Items(slot).Add(17, 40, TAsunoSwitch::KM1 | TAsunoSwitch::KM3, slot % 4);
    }
    TC65Request writeDays(7, 2);
    writeDays.AddDayList(year);
    Expect(writeDays, rsNoData);
    EXPECT_EQ(Expect(TC65Request(7, 0), rsData)->ReadDayList(), year);

    TAsunoCorrectionList corrections;
    // Twenty corrections. The first two fields run i % 12 and i + 1, both at 17:40, and the last
    // field goes from -10 to 9.
    for (int i = 0; i < 20; ++i)
        corrections.Add(TCorrectionTime{uint8_t(i % 12), uint8_t(i + 1), 17, 40, int8_t(i - 10)});
    TC65Request writeCorrections(7, 5);
    writeCorrections.AddCorrectionList(corrections);
    Expect(writeCorrections, rsNoData);
    EXPECT_EQ(Expect(TC65Request(7, 3), rsData)->ReadCorrectionList(), corrections);
}

TEST_P(MessagesEndToEnd, ErrorAnswersCarryTheirTexts) {
    // The simulator answers successive kind 6 code 1 requests with these scripted errors in order,
    // 127 included.
    const int errors[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 127};
    QJsonObject controller = ControllerState();
    QJsonArray scripted;
    for (int error : errors)
        scripted.append(
            QJsonObject{{QStringLiteral("kind"), 6}, {QStringLiteral("code"), 1}, {QStringLiteral("error"), error}});
    controller[QStringLiteral("errors")] = scripted;
    StartSimulator(controller);

    for (int error : errors) {
        const auto response = Expect(TC65Request(6, 1), rsError);
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->ErrorCode, error);
        // The host's error text is the code's text followed by a period.
        EXPECT_EQ(RequestErrorText(response.get()), TC65ErrorText(uint8_t(error)) + QLatin1Char('.'));
    }
    // Kind 7 code 9 is refused as an invalid operation.
    EXPECT_EQ(RequestErrorText(Run(7, 9).get()), QStringLiteral("Неверный формат запроса (недопустимая операция)."));
    const QStringList log = [&] {
        QStringList lines;
        for (const auto& [level, text] : ui_.logs)
            lines << text;
        return lines;
    }();
    // One of the scripted errors leaves a host log line ending in that text.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& line) {
        return line.endsWith(QStringLiteral(" — Мало памяти."));
    })) << log.join(QLatin1Char('\n')).toStdString();
}

TEST_P(MessagesEndToEnd, RequestsWithoutAnswerReachTheControllerExactlyOnce) {
    StartSimulator(ControllerState());
    using TKindCode = std::pair<uint8_t, uint8_t>;
    // Requests that get no answer, so Run returns null for each.
    const TKindCode silent[] = {{3, 1}, {3, 13}, {3, 14}, {3, 3}, {4, 0}, {8, 1}, {200, 7}};
    for (const auto& [kind, code] : silent)
        EXPECT_EQ(Run(kind, code), nullptr) << int(kind) << "/" << int(code);
    Expect(TC65Request(6, 1), rsData);  // every request before it has reached the simulator

    // Each of these restarts the controller. The simulator logs "online_answer" when it plans its
    // answer, and the loop waits up to 20000 ms for that count to grow by one before sending the
    // next restart.
    const TKindCode restarts[] = {{3, 2}, {3, 4}, {3, 7}, {3, 9}};
    size_t online = 0;
    for (const auto& [kind, code] : restarts) {
        EXPECT_EQ(Run(kind, code), nullptr) << int(kind) << "/" << int(code);
        // The marker is logged when it is planned; the program's answer to it comes after the silence.
        ASSERT_TRUE(WaitUntil([&] { return LogEntries("online_answer").size() > online; }, 20000));
        ++online;
    }
    Expect(TC65Request(6, 1), rsData);

    std::map<QString, int> arrivals;
    for (const QJsonObject& entry : LogEntries("request"))
        ++arrivals[entry.value(QStringLiteral("hex")).toString().left(4)];
    const auto arrivalsOf = [&](const TKindCode& request) {
        return arrivals[QStringLiteral("%1%2")
                            .arg(request.first, 2, 16, QLatin1Char('0'))
                            .arg(request.second, 2, 16, QLatin1Char('0'))
                            .toUpper()];
    };
    // Each request must arrive exactly once, with no resend from the host's retries.
    for (const TKindCode& request : silent)
        EXPECT_EQ(arrivalsOf(request), 1) << int(request.first) << "/" << int(request.second);
    for (const TKindCode& request : restarts)
        EXPECT_EQ(arrivalsOf(request), 1) << int(request.first) << "/" << int(request.second);
    const std::vector<QJsonObject> restartLog = LogEntries("restart");
    // The simulator logs one restart per restart request, each with the scenario's silence.
    ASSERT_EQ(restartLog.size(), std::size(restarts));
    for (const QJsonObject& entry : restartLog)
        EXPECT_EQ(entry.value(QStringLiteral("silenceMs")).toInt(), kRestartSilenceMs);
}

// Every test runs once over TCP and once over the pseudo-terminal, with the names suffixed Tcp and
// Pty.
INSTANTIATE_TEST_SUITE_P(Transports, MessagesEndToEnd, ::testing::Values(TTransport::Tcp, TTransport::Pty),
                         [](const auto& info) { return info.param == TTransport::Tcp ? "Tcp" : "Pty"; });

}  // namespace
