// The simulator's controller model on its own: every request of the
// catalogue goes through the product's request and response classes over a
// link that hands the message straight to the model.
#include "FakeLink.h"

#include "Scenario.h"
#include "SimLog.h"
#include "controller/ControllerModel.h"
#include "messages/TC65.h"
#include "messages/TC65Consts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the simulator's controller model through the product's TC65 request and response classes:
// TFakeLink's answer callback passes each encoded message to TControllerModel::HandleRequest and
// returns the model's reply, which Execute then decodes. ModelFixture builds one model from
// kScenario, puts the scenario's password on the link and keeps the restart silence of the latest
// answer. Most tests write through one request and read back through another, and check that
// refused input changes nothing. The rest call HandleRequest on raw bytes: file blocks written
// into a temporary folder with a JSON-lines log, scripted answers placed before the model, short
// messages, and a factory that rejects unknown scenario keys.
QJsonObject Scenario(const char* controllerJson) {
    return QJsonDocument::fromJson(QByteArray(controllerJson)).object();
}

// Several tests depend on these values: password 4242 matches the fixture's link, inputs 513 is
// read back as word 0x201, the two register-0 events fall on either side of 10 May, and
// restartSilenceMs is the silence that each restart request reports.
const char* const kScenario = R"({
  "password": 4242,
  "params": {"35": "3.8.0.5", "41": 23, "43": "123456789012", "69": true},
  "clock": "2026-06-01T12:00:00",
  "inputs": 513,
  "stateText": "GPRS: подключён\rCSQ: 23",
  "at": {"AT+CSQ": "\r\n+CSQ: 23,99\r\n\r\nOK\r\n"},
  "events": {
    "0": [{"time": "2026-05-01T10:00:00", "code": 5001, "arg": 33},
          {"time": "2026-05-20T10:00:00", "code": 5003, "arg": 1}],
    "6": [{"time": 1780000000000, "code": 3021, "arg": 2}]
  },
  "channels": [{"name": "COM0", "client": 0, "connected": true, "minAddress": 26, "maxAddress": 4660,
                "incoming": 5000000000, "outgoing": 7}],
  "schedule": [{"month": 3, "day": 15, "points": "D29E0600"}],
  "corrections": [{"month": 0, "day": 2, "hour": 17, "minute": 30, "correction": -5}],
  "restartSilenceMs": 1500
})";

// The model is built from kScenario in its member initializer, before the constructor body runs,
// so every test starts with fresh controller state.
struct ModelFixture : ::testing::Test {
    TControllerModel model{Scenario(kScenario)};
    TFakeLink link;
    TSelectedState state;
    int restartSilenceMs = 0;

    // The lambda captures this, so it may only run while the fixture is alive; the tests that swap
    // in another model rebind link.answer themselves.
    ModelFixture() {
        link.password.Password = 4242;
        link.answer = [this](const Bytes& message) {
            const TSimAnswer answer = model.HandleRequest(message);
            // Every request overwrites this value, so a test must read it straight after the
            // request it is checking.
            restartSilenceMs = answer.restartSilenceMs;
            // A message without a value means no answer, and Run then returns nullptr, which the
            // test of unanswered requests relies on.
            return answer.message;
        };
    }

    // Execute encodes the request with the link's password, sends it and decodes the reply, using
    // state as the selected station.
    std::unique_ptr<TC65Response> Run(const TC65Request& request) { return request.Execute(link, state); }
    std::unique_ptr<TC65Response> Run(uint8_t kind, uint8_t code) { return Run(TC65Request(kind, code)); }
};

// rsNoData marks a request that was accepted with no payload; the ASSERT only leaves this helper,
// and the test goes on to its next step.
void ExpectAcknowledged(const std::unique_ptr<TC65Response>& response, const char* what) {
    ASSERT_NE(response, nullptr) << what;
    EXPECT_EQ(response->Status, rsNoData) << what;
}

// ErrorCode is the controller's own error number: in these tests 0 is a wrong password, 2 an
// unknown code, 3 a malformed or out-of-range value and 6 a read-only id.
void ExpectError(const std::unique_ptr<TC65Response>& response, uint8_t error, const char* what) {
    ASSERT_NE(response, nullptr) << what;
    EXPECT_EQ(response->Status, rsError) << what;
    EXPECT_EQ(response->ErrorCode, error) << what;
}

// The parameters the value editors write: stored and read back by type.
TEST_F(ModelFixture, StoresTheEditorsParametersByType) {
    // One value per parameter id, each of the type that id is encoded with, so the test covers
    // both the string formats and the numeric types.
    const struct {
        uint8_t id;
        TParamValue value;
    } written[] = {
        {1, TParamValue::String(QStringLiteral("bearer_type=gprs;access_point=internet.tele2.ru"))},
        {2, TParamValue::String(QStringLiteral("baudrate=9600;bitsperchar=8;stopbits=1;parity=none"))},
        {5, TParamValue::String(QStringLiteral("sntp:a;sntp:b;time-udp:c"))},
        {8, TParamValue::Int64(20700000)},
        {20, TParamValue::String(QStringLiteral("baudrate=115200;bitsperchar=8;stopbits=1;parity=even"))},
        {90, TParamValue::DWord(21)},
        {92, TParamValue::String(QStringLiteral("3001;5001"))},
        {117, TParamValue::String(QStringLiteral("bearer_type=gprs;access_point=internet;username=u;password=p"))},
        {180, TParamValue::String(QStringLiteral("250;200;200;175"))},
        {181, TParamValue::String(QStringLiteral("1.1.0;23.2.3;8.3.0"))},
    };
    // All ten id and value pairs go out in a single write, so the model has to parse them one
    // after another from one buffer.
    TC65Request write(tc65::kWriteParams);
    std::vector<uint8_t> ids;
    for (const auto& w : written) {
        write.AddByte(w.id);
        WriteParamValue(write, w.id, w.value);
        ids.push_back(w.id);
    }
    ExpectAcknowledged(Run(write), "write");
    // The read returns, for each id in request order, the id byte followed by its value, which is
    // why the loop below reads the id before the value.
    auto response = RequestParams(ids, link, state);
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(response->Status, rsData);
    for (const auto& w : written) {
        SCOPED_TRACE(int(w.id));
        EXPECT_EQ(response->ReadByte(), w.id);
        EXPECT_EQ(ReadParamValue(*response, w.id), std::optional<TParamValue>(w.value));
    }
}

TEST_F(ModelFixture, ReadsParametersOfEveryType) {
    // Ids 4, 114, 31 and 36 are not in the scenario, so they show the model's defaults; 31 returns
    // 4242, the scenario's password.
    const auto response = RequestParams({35, 41, 43, 69, 4, 114, 31, 36}, link, state);
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(response->Status, rsData);
    const struct {
        uint8_t id;
        TParamValue value;
    } expected[] = {
        {35, TParamValue::String(QStringLiteral("3.8.0.5"))},
        {41, TParamValue::Byte(23)},
        {43, TParamValue::Int64(123456789012)},
        {69, TParamValue::Boolean(true)},
        {4, TParamValue::DWord(0)},
        {114, TParamValue::DateTime(25569.0)},
        {31, TParamValue::DWord(4242)},
        {36, TParamValue::DateTime(QDateTimeToDateTime(QDateTime(QDate(2020, 1, 15), QTime(12, 0))))},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(response->ReadByte(), e.id);
        EXPECT_EQ(ReadParamValue(*response, e.id), e.value) << int(e.id);
    }
    // Zero bytes left means every value was decoded with exactly the width its type takes.
    EXPECT_EQ(response->Remaining(), 0u);

    int32_t version = 0;
    EXPECT_EQ(ReadUserwareVersion(version, link, state), 3080005);
}

TEST_F(ModelFixture, ClockRunsFromTheScenarioAndIsSet) {
    // Three ids are requested and the whole answer must be 13 bytes long, but only the first id
    // and its date-time are decoded.
    const auto readClock = [this] {
        const auto response = RequestParams({0, 0x44, 0x45}, link, state);
        EXPECT_NE(response, nullptr);
        EXPECT_EQ(response->Remaining(), 13u);
        response->ReadByte();
        return response->ReadDateTime();
    };
    const TDateTime scenarioClock = QDateTimeToDateTime(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    // The tolerance is one minute as a fraction of a day, because the model's clock keeps running
    // from the scenario time while the test runs.
    EXPECT_NEAR(readClock(), scenarioClock, 60.0 / 86400);

    TC65Request write(0, 2);
    write.AddByte(0);
    // TDateTime counts in days, so + 100 moves the clock 100 days ahead.
    const TDateTime newClock = scenarioClock + 100;
    write.AddDateTime(newClock);
    ExpectAcknowledged(Run(write), "clock write");
    EXPECT_NEAR(readClock(), newClock, 60.0 / 86400);
}

TEST_F(ModelFixture, WritesParametersAndReadsThemBack) {
    TC65Request write(0, 2);
    // The values cover a negative Int64, a non-ASCII string and a date-time with a fraction of a
    // day (0.25 is six hours), to check that each type round-trips.
    const std::pair<uint8_t, TParamValue> values[] = {
        {125, TParamValue::Byte(2)},
        {4, TParamValue::DWord(8080)},
        {7, TParamValue::Int64(-300000)},
        {3, TParamValue::String(QStringLiteral("сервер.example"))},
        {114, TParamValue::DateTime(25569.25)},
        {68, TParamValue::Boolean(true)},
    };
    for (const auto& [id, value] : values) {
        write.AddByte(id);
        WriteParamValue(write, id, value);
    }
    ExpectAcknowledged(Run(write), "write");

    std::vector<uint8_t> ids;
    for (const auto& [id, value] : values)
        ids.push_back(id);
    const auto response = RequestParams(ids, link, state);
    ASSERT_NE(response, nullptr);
    for (const auto& [id, value] : values) {
        EXPECT_EQ(response->ReadByte(), id);
        EXPECT_EQ(ReadParamValue(*response, id), value) << int(id);
    }
}

TEST_F(ModelFixture, RefusedParameterRequestsChangeNothing) {
    // Each payload sets id 125 to 1 and then adds one bad entry; the whole write has to be
    // refused, so id 125 keeps its value of 3, as checked after the loop.
    const struct {
        const char* what;
        Bytes payload;
        uint8_t error;
    } writes[] = {
        {"missing id", {125, 1, 27, 0}, 3},
        {"read-only id", {125, 1, 41, 5}, 6},
        {"value cut short", {125, 1, 4, 0, 0}, 3},
        {"clock set before any calendar", {125, 1, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, 3},
        {"clock set after any calendar", {125, 1, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 3},
        {"clock set past the year 9999", {125, 1, 0, 0x00, 0x00, 0xE6, 0x77, 0xD2, 0x1F, 0xDC, 0x00}, 3},
    };
    // This reads the clock with id 0 alone, so the checks below can show that none of the refused
    // date-times reached it.
    const auto readClock = [this] {
        const auto response = RequestParams({0}, link, state);
        EXPECT_NE(response, nullptr);
        response->ReadByte();
        return response->ReadDateTime();
    };
    const TDateTime clockBefore = readClock();
    for (const auto& w : writes) {
        TC65Request write(0, 2);
        write.AddBytes(w.payload);
        ExpectError(Run(write), w.error, w.what);
    }
    EXPECT_EQ(VarToInt64(model.Param(125)), 3) << "the first, good value was not taken either";
    EXPECT_NEAR(readClock(), clockBefore, 60.0 / 86400) << "the clock runs on undisturbed";
    // A read that includes the missing id 28 is refused as a whole, even though id 35 exists.
    ExpectError(RequestParams({35, 28}, link, state), 3, "read of a missing id");
}

TEST_F(ModelFixture, PasswordIsCheckedAndChanged) {
    // With a wrong password the model answers every kind with error 0, and RequestErrorText turns
    // that error into the product's message text.
    link.password.Password = 1;
    ExpectError(Run(5, 0), 0, "wrong password");
    EXPECT_EQ(RequestErrorText(Run(6, 1).get()), QStringLiteral("Неверный пароль."));

    link.password.Password = 4242;
    TC65Request change(0, 2);
    change.AddByte(piPassword);
    // 3000000000 does not fit in an int32, so the link has to send the same bits as a negative
    // int32, while the model reports the password unsigned.
    change.AddDWord(3000000000u);
    ExpectAcknowledged(Run(change), "password change");
    ExpectError(Run(5, 0), 0, "old password after the change");
    link.password.Password = static_cast<int32_t>(3000000000u);
    EXPECT_NE(Run(5, 0), nullptr);
    EXPECT_EQ(model.Password(), 3000000000u);
}

TEST_F(ModelFixture, EventsWithinTheIntervalAndClearing) {
    // Kind 1 with the register number as its code, followed by the start and end of the interval;
    // ReadEvent yields events until the answer runs out.
    const auto readEvents = [this](uint8_t reg, TDateTime start, TDateTime end) {
        TC65Request request(1, reg);
        request.AddDateTime(start);
        request.AddDateTime(end);
        std::vector<TC65Event> events;
        const auto response = Run(request);
        EXPECT_NE(response, nullptr);
        if (response)
            while (auto event = response->ReadEvent())
                events.push_back(*event);
        return events;
    };
    const TDateTime may10 = QDateTimeToDateTime(QDateTime(QDate(2026, 5, 10), QTime(0, 0)));
    // The range 0 to 1000000 days covers every event; starting the range at 10 May leaves only the
    // event of 20 May.
    auto events = readEvents(0, 0.0, 1000000.0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Code, 5001u);
    // ArgText renders the argument according to the event code, so code 5001 with argument 33
    // turns into port roles.
    EXPECT_EQ(events[0].ArgText(), QStringLiteral("COM1: Конфигуратор; COM2: Orbeline"));
    events = readEvents(0, may10, 1000000.0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Code, 5003u);
    EXPECT_EQ(events[0].ArgText(), QStringLiteral("По внешней команде"));
    EXPECT_EQ(readEvents(6, 0.0, 1000000.0).size(), 1u);
    EXPECT_TRUE(readEvents(3, 0.0, 1000000.0).empty());

    // Code 31 clears every register at once; the loop below checks registers 0 to 6, and register
    // 7 does not exist, which is error 2.
    const auto cleared = Run(1, 31);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->Remaining(), 1u);
    for (uint8_t reg = 0; reg < 7; ++reg)
        EXPECT_TRUE(readEvents(reg, 0.0, 1000000.0).empty()) << int(reg);
    ExpectError(Run(1, 7), 2, "register 7");
    ExpectError(Run(1, 0), 3, "interval missing");
}

TEST_F(ModelFixture, FileBlocksCreateAndAppend) {
    // A file block is kind 2, code 0, then the name, the byte count, the append flag and the
    // bytes.
    const auto block = [this](const char* name, Bytes data, bool append) {
        TC65Request request(2, 0);
        request.AddString(QString::fromLatin1(name));
        request.AddDWord(static_cast<uint32_t>(data.size()));
        request.AddBoolean(append);
        request.AddBytes(data);
        return Run(request);
    };
    ExpectAcknowledged(block("KW.JAD.upd", {1, 2, 3}, false), "first block");
    ExpectAcknowledged(block("KW.JAD.upd", {4}, true), "second block");
    EXPECT_EQ(model.Files().at(QStringLiteral("KW.JAD.upd")), (Bytes{1, 2, 3, 4}));
    // A block sent without the append flag replaces what the file already held.
    ExpectAcknowledged(block("KW.JAD.upd", {9}, false), "a new first block starts the file again");
    EXPECT_EQ(model.Files().at(QStringLiteral("KW.JAD.upd")), (Bytes{9}));
    ExpectError(block("OTHER", {1}, true), 3, "append to a file that does not exist");

    TC65Request shortBlock(2, 0);
    shortBlock.AddString(QStringLiteral("X"));
    shortBlock.AddDWord(5);
    shortBlock.AddBoolean(false);
    shortBlock.AddByte(1);
    // The count says five bytes but only one follows, so the block is refused instead of being
    // padded.
    ExpectError(Run(shortBlock), 3, "count beyond the bytes sent");
}

TEST(ControllerModel, FileBlocksWriteThroughToAFolderAndRefuseUnsafeNames) {
    QTemporaryDir folder;
    TSimLog log;
    QString error;
    ASSERT_TRUE(log.Open(folder.filePath("log.jsonl"), error));
    // With a folder and a log, the stored files are written to disk and each accepted block adds
    // one log line.
    TControllerModel model(QJsonObject{}, {folder.path(), &log});
    const auto block = [&](const QString& name, Bytes data, bool append) {
        TWireWriter message;
        // Kind 2, code 0 and four zero bytes, which is the default password of a model whose
        // scenario sets none.
        for (uint8_t byte : {2, 0, 0, 0, 0, 0})
            message.AddByte(byte);
        message.AddString(name);
        message.AddDWord(uint32_t(data.size()));
        message.AddBoolean(append);
        message.AddBytes(data);
        return model.HandleRequest(message.Bytes()).message.value_or(Bytes{});
    };
    // An accepted block is answered with its kind and code; a refusal is 0xFF, 0, then error 3,
    // the same form ShortAndMalformedMessages expects.
    const Bytes stored{2, 0}, refused{0xFF, 0, 3};
    struct Case {
        QString name;
        Bytes data;
        bool append;
        Bytes answer;
    } cases[] = {
        {"KW.JAR.upd", {1, 2, 3}, false, stored},
        {"KW.JAR.upd", {4}, true, stored},
        {"KW.JAD.upd", {9}, true, refused},  // appending to a file never made
        {"../escape", {1}, false, refused},
        {".hidden", {1}, false, refused},
        {"a/b", {1}, false, refused},
        {QStringLiteral("файл"), {1}, false, refused},
        {"-x_1.bin", {5}, false, stored},
    };
    for (const auto& c : cases)
        EXPECT_EQ(block(c.name, c.data, c.append), c.answer) << c.name.toStdString();
    QFile jar(folder.filePath("KW.JAR.upd"));
    ASSERT_TRUE(jar.open(QIODevice::ReadOnly));
    EXPECT_EQ(jar.readAll(), QByteArray("\x01\x02\x03\x04"));
    // The listing includes hidden files, so a ".hidden" file would show up here if the model had
    // written it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"-x_1.bin", "KW.JAR.upd", "log.jsonl"}));
    QFile lines(folder.filePath("log.jsonl"));
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    // Three lines for the three accepted blocks; the second line is the append, with count 1 and a
    // file size of 4 after it.
    const QList<QByteArray> logged = lines.readAll().trimmed().split('\n');
    ASSERT_EQ(logged.size(), 3);
    const QJsonObject second = QJsonDocument::fromJson(logged[1]).object();
    EXPECT_EQ(second["ev"].toString(), "file");
    EXPECT_EQ(second["name"].toString(), "KW.JAR.upd");
    EXPECT_TRUE(second["append"].toBool());
    EXPECT_EQ(second["count"].toInt(), 1);
    EXPECT_EQ(second["size"].toInt(), 4);
}

TEST_F(ModelFixture, AnsweredCommands) {
    // These codes are answered with exactly one data byte.
    for (uint8_t code : {0, 6, 8, 10, 12}) {
        const auto response = Run(3, code);
        ASSERT_NE(response, nullptr) << int(code);
        EXPECT_EQ(response->Status, rsData) << int(code);
        EXPECT_EQ(response->Remaining(), 1u) << int(code);
    }
    const struct {
        const char* command;
        const char* reply;
    } at[] = {
        {"AT+CSQ", "\r\n+CSQ: 23,99\r\n\r\nOK\r\n"},
        {"at+csq", "\r\n+CSQ: 23,99\r\n\r\nOK\r\n"},
        {"ATI", "\r\nOK\r\n"},
        {"hello", "\r\nERROR\r\n"},
    };
    // The scenario's command is matched regardless of case; ATI, which the scenario lacks, gets a
    // bare OK, while "hello" gets ERROR.
    for (const auto& c : at) {
        TC65Request request(3, 5);
        request.AddString(QString::fromLatin1(c.command));
        const auto response = Run(request);
        ASSERT_NE(response, nullptr) << c.command;
        EXPECT_EQ(response->ReadString(), QString::fromLatin1(c.reply)) << c.command;
    }
}

// Each of these requests gets no answer and is counted once by kind and code; only the four
// restart codes 3/2, 3/4, 3/7 and 3/9 report the scenario's 1500 ms silence.
TEST_F(ModelFixture, RequestsWithoutAnswerAreCountedAndRestartsGoSilent) {
    const struct {
        uint8_t kind, code;
        int silenceMs;
    } cases[] = {
        {3, 1, 0},  {3, 2, 1500}, {3, 4, 1500}, {3, 7, 1500}, {3, 9, 1500},  {3, 13, 0},
        {3, 14, 0}, {3, 3, 0},    {4, 0, 0},    {8, 1, 0},    {255, 255, 0},
    };
    for (const auto& c : cases) {
        // −1 is not a value the model reports, so a mismatch shows that the fixture missed the
        // answer.
        restartSilenceMs = -1;
        EXPECT_EQ(Run(c.kind, c.code), nullptr) << int(c.kind) << "/" << int(c.code);
        EXPECT_EQ(restartSilenceMs, c.silenceMs) << int(c.kind) << "/" << int(c.code);
        EXPECT_EQ(model.SilentCount(c.kind, c.code), 1) << int(c.kind) << "/" << int(c.code);
    }
    EXPECT_EQ(model.RestartCount(), 4);

    // The restart is still counted as unanswered, but a wrong password gives no silence and does
    // not add to RestartCount.
    link.password.Password = 1;
    EXPECT_EQ(Run(3, 2), nullptr);
    EXPECT_EQ(restartSilenceMs, 0) << "a restart with a wrong password is ignored";
    EXPECT_EQ(model.SilentCount(3, 2), 2);
}

TEST_F(ModelFixture, InputsOutputsAndContactors) {
    // Kind 5, code 0 returns the input word, 513 from the scenario being 0x201.
    const auto readWord = [this] {
        const auto response = Run(5, 0);
        EXPECT_NE(response, nullptr);
        return response ? response->ReadDWord() : 0u;
    };
    EXPECT_EQ(readWord(), 0x201u);

    TC65Request set(5, 1);
    set.AddDWord(3);
    set.AddBoolean(false);
    ExpectAcknowledged(Run(set), "set output 3 active");
    EXPECT_EQ(model.Outputs()[3], 0);

    TC65Request pulse(5, 2);
    pulse.AddDWord(1);
    pulse.AddInt64(200);
    ExpectAcknowledged(Run(pulse), "pulse");
    ASSERT_EQ(model.Pulses().size(), 1u);
    EXPECT_EQ(model.Pulses()[0].DurationMs, 200);

    TC65Request badOutput(5, 1);
    badOutput.AddDWord(4);
    badOutput.AddBoolean(true);
    // Only outputs 0 to 3 exist, so output 4 gets error 3.
    ExpectError(Run(badOutput), 3, "output 4");

    // Contactors are numbered from 0, so index 1 is KM2 and switching it sets bit 1: 0x201 becomes
    // 0x203 and then 0x201 again; index 3, the fourth, is refused.
    TC65Request on(5, 3);
    on.AddByte(1);
    ExpectAcknowledged(Run(on), "KM2 on");
    EXPECT_EQ(readWord(), 0x203u);
    TC65Request off(5, 4);
    off.AddByte(1);
    ExpectAcknowledged(Run(off), "KM2 off");
    EXPECT_EQ(readWord(), 0x201u);
    TC65Request badContactor(5, 3);
    badContactor.AddByte(3);
    ExpectError(Run(badContactor), 3, "contactor 4");
}

TEST_F(ModelFixture, ChannelsAndStateText) {
    // Each channel record holds, in order: name, client byte, connected flag, minimum and maximum
    // address as DWords, then incoming and outgoing counters as Int64, which is why 5000000000,
    // above 32 bits, survives.
    const auto channels = Run(6, 0);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->ReadString(), QStringLiteral("COM0"));
    EXPECT_EQ(channels->ReadByte(), 0);
    EXPECT_TRUE(channels->ReadBoolean());
    EXPECT_EQ(channels->ReadDWord(), 26u);
    EXPECT_EQ(channels->ReadDWord(), 4660u);
    EXPECT_EQ(channels->ReadInt64(), 5000000000);
    EXPECT_EQ(channels->ReadInt64(), 7);
    EXPECT_EQ(channels->Remaining(), 0u);

    const auto text = Run(6, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->ReadString(), QStringLiteral("GPRS: подключён\rCSQ: 23"));
}

TEST_F(ModelFixture, ScheduleDaysAndCorrections) {
    TAsunoDayList days = Run(7, 0)->ReadDayList();
    ASSERT_EQ(days.Count(), 1);
    EXPECT_EQ(days.Items(0).Month, 3);
    EXPECT_EQ(days.Items(0).Day, 15);
    ASSERT_EQ(days.Items(0).Count(), 2);
    EXPECT_EQ(days.Items(0).Items(0), TAsunoSwitch(18, 30, TAsunoSwitch::KM1 | TAsunoSwitch::KM2, 2));

    TAsunoDayList year;
    // Fill creates every slot of 12 months by 31 days, 372 in all, so the write sends empty days
    // too; SlotIndex(11, 31) is the last slot because months count from 0.
    year.Fill();
    year.Items(0).Add(18, 10, TAsunoSwitch::KM1, 0);
    year.Items(TAsunoDayList::SlotIndex(11, 31)).Add(7, 45, 0, 3);
    TC65Request writeDays(7, 2);
    writeDays.AddDayList(year);
    ExpectAcknowledged(Run(writeDays), "the whole year");
    EXPECT_EQ(Run(7, 0)->ReadDayList(), year) << "372 days, the empty ones included, read back in order";

    const struct {
        const char* what;
        Bytes payload;
    } badDays[] = {
        {"no day", {}},
        {"month 12", {12, 1, 0}},
        {"day 0", {0, 0, 0}},
        {"points cut short", {0, 1, 3, 0x92, 0x00, 0x10, 0x00}},
    };
    for (const auto& b : badDays) {
        TC65Request request(7, 2);
        request.AddBytes(b.payload);
        ExpectError(Run(request), 3, b.what);
    }

    TAsunoCorrectionList corrections = Run(7, 3)->ReadCorrectionList();
    ASSERT_EQ(corrections.Count(), 1);
    EXPECT_EQ(corrections.Items(0).Correction, -5);
    TAsunoCorrectionList written;
    written.Add(TCorrectionTime{1, 1, 6, 0, 10});
    written.Add(TCorrectionTime{2, 2, 18, 15, -10});
    TC65Request writeCorrections(7, 5);
    writeCorrections.AddCorrectionList(written);
    ExpectAcknowledged(Run(writeCorrections), "corrections");
    EXPECT_EQ(Run(7, 3)->ReadCorrectionList(), written);

    TC65Request tooMany(7, 5);
    // Corrections take five bytes each; 21 of them are refused as too many, and 7 bytes are one
    // correction plus a partial one.
    tooMany.AddBytes(Bytes(21 * 5, 1));
    ExpectError(Run(tooMany), 3, "21 corrections");
    TC65Request cut(7, 5);
    cut.AddBytes(Bytes(7, 1));
    ExpectError(Run(cut), 3, "a correction cut short");
}

TEST_F(ModelFixture, UnknownCodesOfAnsweredKinds) {
    // Unknown codes of the kinds the model answers give error 2, while unknown kinds go
    // unanswered, as the test of unanswered requests shows.
    for (const auto& [kind, code] :
         {std::pair<uint8_t, uint8_t>{0, 1}, {1, 30}, {2, 1}, {5, 5}, {6, 2}, {7, 1}, {7, 4}})
        ExpectError(Run(kind, code), 2, "unknown code");
}

TEST_F(ModelFixture, ScriptedErrorsAreUsedOnceInOrder) {
    // This model's scenario sets no password, so the link sends 0; rebinding link.answer stops the
    // fixture from seeing restart silences in this test.
    TControllerModel scripted(
        Scenario(R"({"errors": [{"kind": 6, "code": 1, "error": 9}, {"kind": 6, "code": 1, "error": 127}]})"));
    link.password.Password = 0;
    link.answer = [&scripted](const Bytes& message) { return scripted.HandleRequest(message).message; };
    ExpectError(Run(6, 1), 9, "first");
    ExpectError(Run(6, 1), 127, "second");
    const auto normal = Run(6, 1);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->Status, rsData);
}

TEST_F(ModelFixture, ScriptedErrorsSkipTheRequestsBeforeTheirTurn) {
    // skip 2 lets the first two matching requests through to the model, and the error is used on
    // the third and never again.
    TControllerModel scripted(Scenario(R"({"errors": [{"kind": 6, "code": 1, "error": 9, "skip": 2}]})"));
    link.password.Password = 0;
    link.answer = [&scripted](const Bytes& message) { return scripted.HandleRequest(message).message; };
    for (int i = 0; i < 2; ++i) {
        const auto normal = Run(6, 1);
        ASSERT_NE(normal, nullptr);
        EXPECT_EQ(normal->Status, rsData) << "request " << i + 1;
    }
    ExpectError(Run(6, 1), 9, "third");
    EXPECT_EQ(Run(6, 1)->Status, rsData) << "used once";
}

TEST(ControllerModel, ScriptedAnswersStandInFrontOfTheModel) {
    QString error, note;
    // The answer script matches by message prefix; skip 1 and times 1 send the first match to the
    // model and only the second to the script.
    const auto scenario = TScenario::FromJson(R"({
        "answers": [{"match": "0500", "skip": 1, "times": 1, "answer": "0500 0102"}],
        "controller": {"inputs": 513}
    })",
                                              error);
    ASSERT_TRUE(scenario) << error.toStdString();
    const auto controller = MakeSimController(*scenario, note);
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
    const Bytes request{5, 0, 0, 0, 0, 0};
    // The model's answer is kind, code and inputs 513 as the big-endian DWord 0, 0, 2, 1; the
    // script's hex "0500 0102" becomes the four bytes 5, 0, 1, 2.
    EXPECT_EQ(controller->HandleRequest(request).message, (Bytes{5, 0, 0, 0, 2, 1})) << "the model";
    EXPECT_EQ(controller->HandleRequest(request).message, (Bytes{5, 0, 1, 2})) << "the script, a short word";
    EXPECT_EQ(controller->HandleRequest(request).message, (Bytes{5, 0, 0, 0, 2, 1})) << "the model again";
}

TEST(ControllerModel, ShortAndMalformedMessages) {
    TControllerModel model{QJsonObject{}};
    // Fewer than three bytes get no answer at all, while three bytes, too short to hold the
    // password, get error 3.
    EXPECT_FALSE(model.HandleRequest({}).message);
    EXPECT_FALSE(model.HandleRequest({0}).message);
    EXPECT_EQ(model.HandleRequest({0, 0, 0}).message, (Bytes{0xFF, 0, 3}));
    EXPECT_EQ(model.HandleRequest({5, 0, 0, 0, 0, 0}).message, (Bytes{5, 0, 0, 0, 0, 0}))
        << "default password 0, no inputs";
}

TEST(ControllerModel, FactoryRefusesUnknownKeys) {
    const std::unique_ptr<ISimController> model = MakeControllerModel(Scenario(kScenario));
    ASSERT_NE(model, nullptr);
    // The bytes 0, 0, 0x10, 0x92 are the password 4242 in big-endian order, so the model built by
    // the factory answers with data.
    EXPECT_TRUE(model->HandleRequest({6, 1, 0, 0, 0x10, 0x92}).message);
    // An unknown key in the scenario makes the factory return nullptr instead of ignoring the key.
    EXPECT_EQ(MakeControllerModel(Scenario(R"({"pasword": 1})")), nullptr);
}

}  // namespace
