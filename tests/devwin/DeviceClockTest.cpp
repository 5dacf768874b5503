/*
 * Tests reading, adjusting and writing the device clock against a fake link, a fake clock and
 * scripted message boxes. A read sends one request for the date-time and the two summer flags.
 * DecodeClockAnswer accepts only a 13-byte answer with the ids in place, and ReadDeviceDateTime
 * turns every failure into an abort, with a message for malformed or error answers. A write moves
 * the computer time back an hour only when both flags are set, waits for the next whole second,
 * and counts only an empty acknowledgement as success. TDateTimeWindow ties these together: a
 * write uses the flags of the latest read, then reads again and shows the clocks before its box.
 */
#include "FakeClock.h"
#include "FakeLink.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "WireBytes.h"
#include "datetime/DateTimeWindow.h"
#include "datetime/DeviceClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

const int64_t kNoonMarch1 = 1772368496000;  // 2026-03-01 12:34:56 on the wire
// The message expected for any answer that arrives but does not decode.
const QString kFormatError = QStringLiteral("error: Неверный формат ответа на запрос параметров даты и времени.");

// Builds the clock answer payload: an id, the 8-byte big-endian time, then an id and a flag twice.
// The id defaults are the ones the read request asks for, and tests override one at a time to make
// a malformed answer.
TBytes ClockPayload(int64_t javaTime, bool enabled, bool now, uint8_t id0 = 0x00, uint8_t id1 = 0x44,
                    uint8_t id2 = 0x45) {
    return Concat({{id0}, BigEndian(uint64_t(javaTime), 8), {id1, enabled}, {id2, now}});
}

// Takes the bytes by value so the caller's payload is untouched; the input must not be empty.
TBytes Shortened(TBytes bytes) {
    bytes.pop_back();
    return bytes;
}

TEST(ClockAnswer, DecodesOnlyThirteenBytesWithTheIdsInPlace) {
    struct Case {
        const char* name;
        TBytes payload;
        bool decoded;
    } cases[] = {
        {"well formed", ClockPayload(kNoonMarch1, true, false), true},
        {"12 bytes", Shortened(ClockPayload(kNoonMarch1, true, false)), false},
        {"14 bytes", Concat({ClockPayload(kNoonMarch1, true, false), {0}}), false},
        {"empty", {}, false},
        {"first id", ClockPayload(kNoonMarch1, true, false, 0x01), false},
        {"second id", ClockPayload(kNoonMarch1, true, false, 0x00, 0x45), false},
        {"third id 0x46", ClockPayload(kNoonMarch1, true, false, 0x00, 0x44, 0x46), false},
    };
    // Each bad case differs from the well-formed one by length or by a single id, so a failed
    // decode pins down that one rule.
    for (const auto& c : cases) {
        const auto result = DecodeClockAnswer(TWireReader(c.payload));
        EXPECT_EQ(result.has_value(), c.decoded) << c.name;
    }
    // Decodes the good payload again to check its fields, not only that a value came back.
    const auto value = DecodeClockAnswer(TWireReader(ClockPayload(kNoonMarch1, true, false)));
    ASSERT_TRUE(value);
    EXPECT_EQ(DateTimeToQDateTime(value->DateTime).toString("dd.MM.yyyy HH:mm:ss.zzz"), "01.03.2026 12:34:56.000");
    EXPECT_TRUE(value->SummerTimeEnabled);
    EXPECT_FALSE(value->SummerTimeNow);
}

TEST(ClockRead, OutcomesOfTheAnswer) {
    struct Case {
        const char* name;
        std::optional<TBytes> answer;
        bool hasValue;
        QStringList shown;
    } cases[] = {
        {"good", Answer(0, 0, ClockPayload(kNoonMarch1, false, false)), true, {}},
        {"12 bytes", Answer(0, 0, TBytes(12, 0)), false, {kFormatError}},
        {"14 bytes", Answer(0, 0, Concat({ClockPayload(kNoonMarch1, false, false), {0}})), false, {kFormatError}},
        {"no payload", Answer(0, 0), false, {kFormatError}},
        {"third id 0x46", Answer(0, 0, ClockPayload(kNoonMarch1, 1, 1, 0, 0x44, 0x46)), false, {kFormatError}},
        {"error answer", ErrorAnswer(0, 0), false, {QStringLiteral("error: Неверный пароль.")}},
        {"no answer", std::nullopt, false, {}},
        {"wrong echo", Answer(0, 1, ClockPayload(kNoonMarch1, false, false)), false, {}},
    };
    // A fresh link and fresh message boxes per case, so abort flags, requests and shown lines
    // never carry over between cases.
    for (const auto& c : cases) {
        TFakeLink link;
        TScriptedMessageBoxes messages;
        link.answer = [&](const TBytes&) { return c.answer; };
        const TDeviceDateTime read = ReadDeviceDateTime(link, link.selected, messages);
        EXPECT_EQ(read.HasValue(), c.hasValue) << c.name;
        EXPECT_EQ(messages.Lines(), c.shown) << c.name;
        // Abort is expected exactly when no value comes back. This includes a missing or
        // mis-echoed answer, which shows no message.
        EXPECT_EQ(link.abort, !c.hasValue) << c.name;
        ASSERT_EQ(link.requests.size(), 1u);
        // Kind 0, code 0, four password bytes, then the parameter ids 0x00, 0x44 and 0x45 that the
        // answer must repeat in the same order.
        EXPECT_EQ(link.requests[0], TBytes({0, 0, 1, 2, 3, 4, 0x00, 0x44, 0x45})) << c.name;
    }
}

TEST(ClockWrite, OneHourEarlierOnlyWithBothSummerFlags) {
    // The computer time is counted in days, so one hour is 1.0 / 24 of a unit. Only the case with
    // both flags true expects it subtracted.
    const TDateTime computer = 46082.5;
    struct Case {
        bool now;
        bool enabled;
        double expected;
    } cases[] = {
        {true, true, computer - 1.0 / 24}, {true, false, computer}, {false, true, computer}, {false, false, computer}};
    for (const auto& c : cases) {
        TDeviceDateTime flags;
        flags.SummerTimeNow = c.now;
        flags.SummerTimeEnabled = c.enabled;
        EXPECT_DOUBLE_EQ(DeviceTimeToWrite(computer, flags), c.expected) << c.now << c.enabled;
    }
}

TEST(ClockWrite, WaitEndsAtTheFirstReadingOfTheNextSecond) {
    struct Case {
        QDateTime start;
        QDateTime expected;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 999)), QDateTime(QDate(2026, 3, 1), QTime(12, 0, 1, 0))},
        {QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 0)), QDateTime(QDate(2026, 3, 1), QTime(12, 0, 1, 0))},
        {QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 500)), QDateTime(QDate(2026, 3, 1), QTime(12, 0, 1, 0))},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 998)), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 0))},
    };
    // Even a start exactly on a whole second waits for the following one, and 23:59:59.998 on the
    // last day of the year rolls over into the new year.
    for (const auto& c : cases) {
        TFakeClock clock;
        clock.now = c.start;
        EXPECT_EQ(WaitForNextWholeSecond(clock), c.expected) << c.start.toString().toStdString();
        // At most 25 readings of the fake clock are allowed over up to a second of waiting.
        EXPECT_LE(clock.readings, 25) << "sleeps through the second instead of spinning";
    }
}

TEST(ClockWrite, CoarseClockStillStopsAtTheFirstNewSecond) {
    TFakeClock clock;
    clock.now = QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0, 990));
    // Readings 7 ms apart from 00.990 pass 00.997 and first cross the second at 01.004. The result
    // is that reading, not a value rounded down to 01.000.
    clock.stepMs = 7;
    EXPECT_EQ(WaitForNextWholeSecond(clock), QDateTime(QDate(2026, 3, 1), QTime(8, 0, 1, 4)));
}

TEST(ClockWrite, OnlyTheNoDataAcknowledgementCountsAsSuccess) {
    struct Case {
        const char* name;
        std::optional<TBytes> answer;
        bool ok;
        QStringList shown;
    } cases[] = {
        {"acknowledged", Answer(0, 2), true, {}},
        {"data status", Answer(0, 2, {1}), false, {}},
        {"error answer",
         ErrorAnswer(2, 3),
         false,
         {QStringLiteral("error: Неверный формат запроса (некорректные данные).")}},
        {"no answer", std::nullopt, false, {}},
    };
    // Only an answer echoing code 2 with no payload succeeds; a payload makes it fail without a
    // message.
    for (const auto& c : cases) {
        TFakeLink link;
        TScriptedMessageBoxes messages;
        link.answer = [&](const TBytes&) { return c.answer; };
        // 25569.5 days goes on the wire as 43200000 ms, half a day after the wire's zero, as the
        // expected request shows.
        EXPECT_EQ(SetDeviceDateTime(link, link.selected, 25569.5, messages), c.ok) << c.name;
        EXPECT_EQ(messages.Lines(), c.shown) << c.name;
        ASSERT_EQ(link.requests.size(), 1u);
        // Kind 0, code 2, four password bytes, parameter id 0, then the 8-byte big-endian time.
        EXPECT_EQ(link.requests[0], Concat({{0, 2, 1, 2, 3, 4, 0}, BigEndian(43200000, 8)})) << c.name;
    }
}

class DateTimeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The computer clock starts 400 ms into a second, so a write carries 10:00:01.000, shifted
        // by the summer flags.
        clock_.now = QDateTime(QDate(2026, 7, 1), QTime(10, 0, 0, 400));
        link_.answer = [this](const TBytes& request) -> std::optional<TBytes> {
            // Byte 1 is the request code. Code 2 (a write) gets an empty acknowledgement; any
            // other code gets a clock answer whose flags come from enabled_ and now_.
            if (request[1] == 2)
                return Answer(0, 2);
            return Answer(0, 0, ClockPayload(kNoonMarch1, enabled_, now_));
        };
    }
    TDeviceDateTime Opened(bool now, bool enabled) {
        TDeviceDateTime opened;
        // 46000 is shown as 09.12.2025 00:00:00.000, as CaptionsMarkSummerTime checks.
        opened.DateTime = 46000;
        opened.SummerTimeNow = now;
        opened.SummerTimeEnabled = enabled;
        return opened;
    }
    // The date-time the last write request carried.
    QDateTime WrittenTime() const {
        // Scans from the newest request so the last write wins; an empty QDateTime means no write
        // was sent.
        for (auto it = link_.requests.rbegin(); it != link_.requests.rend(); ++it) {
            if ((*it)[1] == 2) {
                // Skips the 7 bytes before the time: kind, code, four password bytes and the
                // parameter id.
                TWireReader payload(TBytes(it->begin() + 7, it->end()));
                return DateTimeToQDateTime(payload.ReadDateTime());
            }
        }
        return {};
    }

    TFakeLink link_;
    TScriptedMessageBoxes messages_;
    TFakeClock clock_;
    bool enabled_ = true;
    bool now_ = true;
};

TEST_F(DateTimeWindowTest, WriteFollowsTheSummerFlagsOfTheLatestRead) {
    // The window opens with both flags off, but the fake answers both on. The write must use the
    // read's flags, so 10:00:01.000 goes out as 09:00:01.000.
    TDateTimeWindow window(link_, messages_, clock_, link_.selected, Opened(false, false));
    ASSERT_TRUE(window.Read());  // the controller has gone over to summer time since
    EXPECT_TRUE(window.Write());
    EXPECT_EQ(WrittenTime(), QDateTime(QDate(2026, 7, 1), QTime(9, 0, 1, 0), Qt::UTC));
    EXPECT_EQ(messages_.Lines(), QStringList{QStringLiteral("info: Дата и время установлены.")});
    EXPECT_EQ(link_.requests.size(), 3u) << "read, write, read again";
}

// The operator reads the box at leisure; the clocks shown are those of the
// re-read, shown before the box, not a computer time taken when it closed.
TEST_F(DateTimeWindowTest, ClocksAfterAWriteComeFromTheReReadAndShowBeforeTheBox) {
    struct TSlowOperator : TScriptedMessageBoxes {
        TFakeClock* clock = nullptr;
        QStringList* events = nullptr;
        TMessageAnswer Show(const TMessageBoxRequest& request) override {
            *events << QStringLiteral("box");
            // Each box moves the fake clock on 7 s, so a computer time taken after the box would
            // differ from the one noted at the re-read.
            clock->now = clock->now.addSecs(7);
            return TScriptedMessageBoxes::Show(request);
        }
    } slow;
    QStringList events;
    slow.clock = &clock_;
    slow.events = &events;
    QString computerAtReRead;
    const auto answer = link_.answer;
    // Notes the fake computer time at the moment the re-read after the write is answered, then
    // answers as the fixture does.
    link_.answer = [&](const TBytes& request) {
        if (link_.requests.size() == 2)  // the write, then the re-read
            computerAtReRead = clock_.now.toString("dd.MM.yyyy HH:mm:ss.zzz");
        return answer(request);
    };
    TDateTimeWindow window(link_, slow, clock_, link_.selected, Opened(false, false));
    TClockTexts shown;
    // Logs "clocks" so its order against the box can be checked.
    window.SetShowClocks([&] {
        events << QStringLiteral("clocks");
        shown = window.Texts();
    });
    ASSERT_TRUE(window.Write());
    EXPECT_EQ(events, (QStringList{"clocks", "box"}));
    EXPECT_EQ(shown.computer, computerAtReRead);
    EXPECT_EQ(window.Texts().computer, computerAtReRead) << "the box held open moves nothing";
}

TEST_F(DateTimeWindowTest, FailedReadKeepsTheFlagsAndTheShownTime) {
    TDateTimeWindow window(link_, messages_, clock_, link_.selected, Opened(true, true));
    // Twelve zero bytes do not decode, so the read fails and the values given at opening must
    // remain.
    link_.answer = [](const TBytes&) { return Answer(0, 0, TBytes(12, 0)); };
    EXPECT_FALSE(window.Read());
    EXPECT_DOUBLE_EQ(window.Device().DateTime, 46000);
    EXPECT_TRUE(window.Device().SummerTimeNow);
}

TEST_F(DateTimeWindowTest, NoPasswordNoWrite) {
    // Without a password, Write asks once and then sends nothing and shows nothing.
    link_.passwordGiven = false;
    TDateTimeWindow window(link_, messages_, clock_, link_.selected, Opened(false, false));
    EXPECT_FALSE(window.Write());
    EXPECT_TRUE(link_.requests.empty());
    EXPECT_TRUE(messages_.Lines().isEmpty());
    EXPECT_EQ(link_.passwordAsked, 1);
}

TEST_F(DateTimeWindowTest, RefusedWriteShowsTheErrorAndReadsNothing) {
    // An error answer to the write must not be followed by a re-read, so only one request is
    // expected.
    link_.answer = [](const TBytes&) { return ErrorAnswer(2, 0); };
    TDateTimeWindow window(link_, messages_, clock_, link_.selected, Opened(false, false));
    EXPECT_FALSE(window.Write());
    EXPECT_EQ(link_.requests.size(), 1u);
    EXPECT_EQ(messages_.Lines(), QStringList{QStringLiteral("error: Неверный пароль.")});
}

TEST_F(DateTimeWindowTest, CaptionsMarkSummerTime) {
    struct Case {
        bool deviceSummer;
        bool computerDaylight;
        const char* device;
        const char* computer;
    } cases[] = {
        {false, false, "Устройство", "Компьютер"},
        {true, true, "Устройство [летнее время]", "Компьютер [летнее время]"},
    };
    for (const auto& c : cases) {
        clock_.daylight = c.computerDaylight;
        // The window opens with SummerTimeEnabled false, so the device caption follows
        // SummerTimeNow alone. The computer caption follows the fake clock's daylight flag.
        TDateTimeWindow window(link_, messages_, clock_, link_.selected, Opened(c.deviceSummer, false));
        const TClockTexts texts = window.Texts();
        EXPECT_EQ(texts.deviceCaption, QString::fromUtf8(c.device));
        EXPECT_EQ(texts.computerCaption, QString::fromUtf8(c.computer));
        EXPECT_EQ(texts.device, "09.12.2025 00:00:00.000");
    }
}

}  // namespace
