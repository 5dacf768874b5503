// Requests and responses through a fake link host: the request message, the
// query the link gets, the answer statuses, refused answers and their log
// lines, error texts and the userware version.
#include "FakeLink.h"
#include "TraceCapture.h"

#include "messages/TC65.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

struct AnswerFixture : ::testing::Test {
    AnswerFixture() { link.password = {}; }  // password 0: request bytes read plainly

    // TFakeLink records every query, station and user log line and replies through its answer
    // function. Each test gets a fresh link and selection.
    TFakeLink link;
    TSelectedState state;

    // The optional is copied into the function, so one call sets the reply for every later
    // exchange until the next call. std::nullopt stands for a link that brings no answer.
    void AnswerWith(std::optional<Bytes> answer) {
        link.answer = [answer](const Bytes&) { return answer; };
    }
};

// The sent message is kind, then code, then the password as four bytes most significant first,
// then the payload.
TEST_F(AnswerFixture, RequestMessageCarriesPasswordMostSignificantFirst) {
    link.password.Password = 0x01020304;
    state.Station.Name = QStringLiteral("Станция 7");
    AnswerWith(std::nullopt);
    TC65Request request(3, 1);
    // Request 3/1 expects no answer, so Execute gives nullptr even though the query went out.
    EXPECT_EQ(request.Execute(link, state), nullptr);
    ASSERT_EQ(link.queries.size(), 1u);
    EXPECT_EQ(link.queries[0].Data, (Bytes{0x03, 0x01, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(link.stations[0].Name, state.Station.Name) << "the station comes from the caller's state";

    // A payload follows the password: DWord 3 as 0,0,0,3 and Boolean false as a single 0 byte.
    TC65Request withPayload(5, 1);
    withPayload.AddDWord(3);
    withPayload.AddBoolean(false);
    withPayload.Execute(link, state);
    EXPECT_EQ(link.queries[1].Data, (Bytes{0x05, 0x01, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 3, 0}));
}

// Parameter reads go out as kind 0, code 0, so an answer starting 0x00, 0x00 echoes them. Two
// bytes alone mean no data, and any further bytes stay unread as payload.
TEST_F(AnswerFixture, AnswerStatuses) {
    const struct {
        const char* what;
        Bytes answer;
        uint8_t status;
        uint8_t errorCode;
        size_t remaining;
    } cases[] = {
        {"kind and code only", {0x00, 0x00}, rsNoData, 0, 0},
        {"with payload", {0x00, 0x00, 0x23, 0x00}, rsData, 0, 2},
        {"error answer", {0xFF, 0x00, 0x05}, rsError, 5, 0},
        {"error answer with a stray code", {0xFF, 0x37, 0x7F, 0x01}, rsError, 127, 1},
    };
    for (const auto& c : cases) {
        AnswerWith(c.answer);
        const auto response = RequestParamValue(35, link, state);
        ASSERT_NE(response, nullptr) << c.what;
        EXPECT_FALSE(response->BadFormat) << c.what;
        // A first byte of 0xFF marks an error answer whose third byte is the error code. Its
        // second byte is not compared with the code sent, and bytes after the error code stay
        // unread.
        EXPECT_EQ(response->Status, c.status) << c.what;
        EXPECT_EQ(response->ErrorCode, c.errorCode) << c.what;
        EXPECT_EQ(response->Remaining(), c.remaining) << c.what;
    }
}

// These answers all give nullptr, one user log line and a trace line with the answer's length.
// They are shorter than two bytes, echo a kind or code other than the one sent, or are an error
// answer without its code.
TEST_F(AnswerFixture, MalformedAnswersAreRefusedAndLogged) {
    const struct {
        const char* what;
        Bytes answer;
    } cases[] = {
        {"no byte", {}},
        {"one byte", {0x00}},
        {"another code echoed", {0x00, 0x02}},
        {"another kind echoed", {0x01, 0x00, 0x05}},
        {"error answer without its error byte", {0xFF, 0x00}},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case means Says sees only that case's trace.
        TTraceCapture trace;
        link.log.clear();
        AnswerWith(c.answer);
        EXPECT_EQ(RequestParamValue(0, link, state), nullptr) << c.what;
        EXPECT_EQ(link.log, QStringList{QStringLiteral("Неверный формат ответа.")}) << c.what;
        EXPECT_TRUE(
            trace.Says("desk.link", QStringLiteral("dropped a malformed answer of %1 bytes").arg(c.answer.size())))
            << c.what;
    }
}

// An error answer still yields a response, so callers can read its code. The user log and
// RequestErrorText both show the error text with a full stop added, while the trace gives the bare
// code.
TEST_F(AnswerFixture, ErrorAnswerIsLoggedWithItsText) {
    TTraceCapture trace;
    AnswerWith(Bytes{0xFF, 0x00, 0x00});
    const auto response = ExecuteCommand(tc65::kStateInfo, link, state);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(link.log, QStringList{QStringLiteral("Неверный пароль.")});
    EXPECT_TRUE(trace.Says("desk.link", "refused by the controller: error 0"));
    EXPECT_EQ(RequestErrorText(response.get()), QStringLiteral("Неверный пароль."));
}

// No answer at all is not a format error: the result is nullptr and the user log stays empty.
TEST_F(AnswerFixture, NoAnswerFromTheLinkGivesNothing) {
    AnswerWith(std::nullopt);
    EXPECT_EQ(ExecuteCommand(tc65::kReadInputs, link, state), nullptr);
    EXPECT_TRUE(link.log.isEmpty());
}

// For requests that expect no answer, the query goes out with AnswerExpected false, and the result
// is nullptr even when the link returns bytes.
TEST_F(AnswerFixture, RequestsThatExpectNoAnswerGiveNothingEvenWhenBytesCome) {
    AnswerWith(Bytes{0x03, 0x02, 0x01});
    for (const auto& [kind, code] :
         {std::pair{3, 1}, {3, 2}, {3, 4}, {3, 7}, {3, 9}, {3, 13}, {3, 14}, {4, 0}, {8, 0}, {255, 3}}) {
        link.queries.clear();
        EXPECT_EQ(ExecuteCommand({uint8_t(kind), uint8_t(code)}, link, state), nullptr) << kind << "/" << code;
        ASSERT_EQ(link.queries.size(), 1u);
        EXPECT_FALSE(link.queries[0].AnswerExpected) << kind << "/" << code;
    }
}

// Each triple fills TRequestTraits, covering whether an answer is expected, whether it comes as a
// single packet, and its expected size. The fields are compared one by one so a failure names the
// kind and code.
TEST(RequestTraits, ByKindAndCode) {
    const struct {
        uint8_t kind, code;
        TRequestTraits traits;
    } cases[] = {
        {0, 0, {true, false, 512}}, {0, 2, {true, true, 512}}, {1, 3, {true, false, 4002}}, {1, 31, {true, true, 1}},
        {2, 0, {true, true, 0}},    {3, 0, {true, true, 1}},   {3, 1, {false, true, 0}},    {3, 5, {true, true, 256}},
        {3, 6, {true, true, 1}},    {3, 9, {false, true, 0}},  {3, 12, {true, true, 1}},    {3, 13, {false, true, 0}},
        {4, 0, {false, false, 0}},  {5, 0, {true, false, 4}},  {5, 1, {true, true, 1}},     {5, 3, {true, false, 0}},
        {6, 1, {true, false, 0}},   {7, 0, {true, true, 256}}, {7, 5, {true, true, 256}},   {7, 6, {true, true, 0}},
        {8, 0, {false, false, 0}},
    };
    for (const auto& c : cases) {
        const TRequestTraits traits = RequestTraits(c.kind, c.code);
        EXPECT_EQ(traits.AnswerExpected, c.traits.AnswerExpected) << int(c.kind) << "/" << int(c.code);
        EXPECT_EQ(traits.SinglePacketAnswer, c.traits.SinglePacketAnswer) << int(c.kind) << "/" << int(c.code);
        EXPECT_EQ(traits.ExpectedSize, c.traits.ExpectedSize) << int(c.kind) << "/" << int(c.code);
    }
}

// RequestErrorText gives nothing for null or a data answer. A single byte is too short to parse
// and gets a fixed text. Error 10 gets the unknown-error text with a full stop.
TEST(RequestErrorText, ByResponse) {
    EXPECT_EQ(RequestErrorText(nullptr), QString());
    TC65Response bad = TC65Response::FromAnswer({0x00});
    EXPECT_EQ(RequestErrorText(&bad), QStringLiteral("Не удаётся распознать ответ."));
    TC65Response data = TC65Response::FromAnswer({0x00, 0x00, 0x01});
    EXPECT_EQ(RequestErrorText(&data), QString());
    TC65Response error = TC65Response::FromAnswer({0xFF, 0x00, 0x0A});
    EXPECT_EQ(RequestErrorText(&error), QStringLiteral("Неизвестная ошибка."));
}

// An event record is an Int64 time in milliseconds since 1970-01-01, a DWord code and an Int64
// argument, 20 bytes in all. 86400000 ms is day 25570. The 19 bytes after the record are too few
// for another, so the second read gives nothing and leaves them.
TEST(TC65Response, ReadsEventsUntilLessThanARecordRemains) {
    TWireWriter answer;
    answer.AddByte(1);
    answer.AddByte(0);
    answer.AddInt64(86400000);
    answer.AddDWord(5004);
    answer.AddInt64(35);
    answer.AddBytes(Bytes(19, 0xEE));
    TC65Response response = TC65Response::FromAnswer(answer.TakeBytes());
    const std::optional<TC65Event> event = response.ReadEvent();
    ASSERT_TRUE(event);
    EXPECT_DOUBLE_EQ(event->Time, 25570.0);
    EXPECT_EQ(event->Code, 5004u);
    EXPECT_EQ(event->CodeText(), QStringLiteral("Изменение конфигурации"));
    EXPECT_EQ(event->ArgText(), QStringLiteral("Версия Userware"));
    EXPECT_FALSE(response.ReadEvent());
    EXPECT_EQ(response.Remaining(), 19u);
}

// The version packs as major·1000000 + minor·10000 + third·100 + fourth, with the fourth counting
// only from 3.8.0 on. Blanks separate parts as dots do, and a part that is not a number counts as
// 0. In every case here the return value is the parsed version capped at 3100100. Fewer than three
// parts return 3100100 without touching version. A first part that is not a number, or is too
// large, returns -1.
TEST(UserwareVersion, Parse) {
    const struct {
        const char* text;
        int32_t result;
        int32_t version;  // -7: left as it was
    } cases[] = {
        {"3.7.5", 3070500, 3070500},
        {"3.8.0.5", 3080005, 3080005},
        {"3.7.5.9", 3070500, 3070500},  // before 3.8.0 the fourth part does not count
        {"3.10.1", 3100100, 3100100},
        {"3.10.2", 3100100, 3100200},
        {"4.0.0", 3100100, 4000000},
        {"1.1.4", 1010400, 1010400},
        {"3 9 3", 3090300, 3090300},
        {"3.9.3 build 2", 3090300, 3090300},  // a fourth part that is no number adds 0
        {"3.x.1", 3000100, 3000100},
        {"3.7", 3100100, -7},
        {"", 3100100, -7},
        {"v3.7.5", -1, -7},
        {"99999.0.0", -1, -7},
    };
    for (const auto& c : cases) {
        // Seeding version with -7 tells a case that must leave it alone from one that writes it.
        int32_t version = -7;
        EXPECT_EQ(ParseUserwareVersion(QString::fromLatin1(c.text), version), c.result) << c.text;
        EXPECT_EQ(version, c.version) << c.text;
    }
}

// ReadUserwareVersion asks for parameter 35 with kind 0, code 0 and password 0, then parses the
// text that follows the id byte in the answer.
TEST_F(AnswerFixture, ReadUserwareVersionThroughTheLink) {
    const auto answerWith = [](uint8_t id, const QString& text) {
        TWireWriter answer;
        answer.AddByte(0);
        answer.AddByte(0);
        answer.AddByte(id);
        answer.AddString(text);
        return answer.TakeBytes();
    };
    int32_t version = 0;
    AnswerWith(answerWith(35, QStringLiteral("3.8.0.5")));
    EXPECT_EQ(ReadUserwareVersion(version, link, state), 3080005);
    EXPECT_EQ(version, 3080005);
    EXPECT_EQ(link.queries.back().Data, (Bytes{0, 0, 0, 0, 0, 0, 35}));

    version = 0;
    AnswerWith(answerWith(34, QStringLiteral("3.8.0.5")));
    // An answer for parameter 34, an error, no answer and an id without text all return -1, and
    // version keeps the 0 it had.
    EXPECT_EQ(ReadUserwareVersion(version, link, state), -1) << "another parameter answered";
    AnswerWith(Bytes{0xFF, 0x00, 0x00});
    EXPECT_EQ(ReadUserwareVersion(version, link, state), -1) << "error answer";
    AnswerWith(std::nullopt);
    EXPECT_EQ(ReadUserwareVersion(version, link, state), -1) << "no answer";
    AnswerWith(Bytes{0x00, 0x00, 35});
    EXPECT_EQ(ReadUserwareVersion(version, link, state), -1) << "no text after the id";
    EXPECT_EQ(version, 0);
}

}  // namespace

namespace {

// Bytes() holds only the payload added to the request: day 3, 15, the point count 2, then two
// bytes per point. The same bytes then serve as one day record in the answer.
TEST(TC65Response, LightingRecordsStopAtTheFirstThatIsCut) {
    TC65Request request(7, 2);
    TAsunoDay day(3, 15);
    day.Add(0xD2, 0x9E);
    day.Add(0x06, 0x00);
    request.AddDay(day);
    EXPECT_EQ(request.Bytes(), (Bytes{0x03, 0x0F, 0x02, 0xD2, 0x9E, 0x06, 0x00}));

    // After the full day comes a record announcing three points but carrying two. ReadDayList
    // keeps the full day and stops there, leaving all seven bytes of the cut record.
    Bytes answer{7, 0};
    answer.insert(answer.end(), request.Bytes().begin(), request.Bytes().end());
    answer.insert(answer.end(), {0x04, 0x01, 0x03, 0x10, 0x00, 0x11, 0x00});  // three points announced, two sent
    TC65Response response = TC65Response::FromAnswer(answer);
    const TAsunoDayList days = response.ReadDayList();
    ASSERT_EQ(days.Count(), 1);
    EXPECT_EQ(days.Items(0), day);
    EXPECT_EQ(response.Remaining(), 7u) << "the cut record is left unread";
    EXPECT_FALSE(response.ReadDay());

    // The answer holds 21 correction records, but ReadCorrectionList returns 20, so the list stops
    // at 20 and a following ReadCorrection still finds the 21st.
    TC65Request corrections(7, 5);
    corrections.AddCorrection(TCorrectionTime{0, 2, 17, 30, -5});
    Bytes correctionAnswer{7, 3};
    for (int i = 0; i < 21; ++i)
        correctionAnswer.insert(correctionAnswer.end(), corrections.Bytes().begin(), corrections.Bytes().end());
    TC65Response correctionResponse = TC65Response::FromAnswer(correctionAnswer);
    EXPECT_EQ(correctionResponse.ReadCorrectionList().Count(), 20);
    EXPECT_EQ(correctionResponse.ReadCorrection(), (TCorrectionTime{0, 2, 17, 30, -5})) << "the 21st is still there";
}

}  // namespace
