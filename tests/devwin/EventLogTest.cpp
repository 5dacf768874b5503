/*
 * Tests reading the event log: parsing records from a registrator's answer, the requested interval
 * and its bounds on the wire, and TEventLog reading registrators through a fake link. The
 * interval's date-times go on the wire as milliseconds, with TDateTime zero at -25569 days. A log
 * read walks the registrators in order and stops at the first error answer with a message and an
 * abort. It replaces its rows on every read and lists them newest first, and those rows feed the
 * export table.
 */
#include "FakeLink.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "WireBytes.h"
#include "events/EventLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Milliseconds in a day.
const int64_t kDay = 86400000;
const int64_t k2026 = 1767225600000;  // 2026-01-01 00:00 on the wire

TBytes Events(std::initializer_list<TBytes> records) { return Concat(records); }

TEST(EventRecords, ReadsWholeRecordsAndIgnoresTheTail) {
    // Code 0xFFFFFFFF and a negative argument check that the code is read as unsigned and the
    // argument as signed.
    const TBytes record = EventRecord(k2026, 0xFFFFFFFF, -5);
    struct Case {
        size_t length;
        size_t events;
    } cases[] = {{0, 0}, {19, 0}, {20, 1}, {39, 1}, {40, 2}, {41, 2}, {100, 5}};
    for (const auto& c : cases) {
        TBytes payload;
        // Repeats the record and then cuts the payload to the wanted length.
        while (payload.size() < c.length)
            payload.insert(payload.end(), record.begin(), record.end());
        payload.resize(c.length);
        TC65Response response = TC65Response::FromAnswer(Answer(1, 0, payload));
        const auto events = ReadEventRecords(response);
        ASSERT_EQ(events.size(), c.events) << c.length;
        for (const auto& event : events) {
            EXPECT_EQ(event.Code, 0xFFFFFFFFu);
            EXPECT_EQ(event.Arg, -5);
            EXPECT_EQ(DateTimeToQDateTime(event.Time), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
        }
    }
}

TEST(EventInterval, PresetAndTheBoundsOnTheWire) {
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 30, 20));
    // The preset starts at midnight seven days before now, ends at now, and has All set.
    const TEventInterval preset = DefaultEventInterval(now);
    EXPECT_TRUE(preset.All);
    EXPECT_EQ(DateTimeToQDateTime(preset.Start), QDateTime(QDate(2026, 3, 3), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(DateTimeToQDateTime(preset.End), QDateTime(QDate(2026, 3, 10), QTime(15, 30, 20), Qt::UTC));

    struct Case {
        const char* name;
        TEventInterval chosen;
        int64_t startOnWire;
        int64_t endOnWire;
    } cases[] = {
        {"all events", preset, -25569 * kDay, (1000000 - 25569) * kDay},
        {"the interval", {preset.Start, preset.End, false}, k2026 + 61 * kDay, k2026 + 68 * kDay + 55820000},
    };
    for (const auto& c : cases) {
        TFakeLink link;
        const TEventInterval requested = RequestedInterval(c.chosen);
        // Registrator 4 becomes the request's code byte.
        RequestEvents(link, link.selected, 4, requested.Start, requested.End);
        ASSERT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(
            link.requests[0],
            Concat({{1, 4, 1, 2, 3, 4}, BigEndian(uint64_t(c.startOnWire), 8), BigEndian(uint64_t(c.endOnWire), 8)}))
            << c.name;
    }
}

TEST(EventInterval, DateAndTimePickersCombine) {
    EXPECT_EQ(DateTimeToQDateTime(CombineDateAndTime(QDate(2026, 2, 28), QTime(23, 59, 59, 500))),
              QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 500), Qt::UTC));
    // TDateTime counts days from 1899-12-30, so noon on that day is 0.5.
    EXPECT_DOUBLE_EQ(CombineDateAndTime(QDate(1899, 12, 30), QTime(12, 0)), 0.5);
}

class EventLogRead : public ::testing::Test {
protected:
    // Registrator n answers one event on day n of 2026 with code 5001 + n;
    // registrator 3 refuses with an error answer.
    void SetUp() override {
        link_.answer = [this](const TBytes& request) -> std::optional<TBytes> {
            // The registrator number is the request's code byte, and the answer echoes it.
            const uint8_t registrator = request[1];
            if (registrator == failing_)
                return ErrorAnswer(registrator, 9);
            return Answer(1, registrator, Events({EventRecord(k2026 + registrator * kDay, 5001 + registrator, 1)}));
        };
    }
    std::vector<int> RequestedRegistrators() const {
        std::vector<int> numbers;
        for (const auto& request : link_.requests)
            numbers.push_back(request[1]);
        return numbers;
    }

    TFakeLink link_;
    TScriptedMessageBoxes messages_;
    uint8_t failing_ = 3;
};

TEST_F(EventLogRead, AllRegistratorsStopAtTheFirstFailure) {
    // Registrators 0 to 2 give codes 5001 to 5003, and registrator 3's error ends the read.
    TEventLog log(link_, messages_, link_.selected, kAllRegistrators, RequestedInterval({0, 0, true}));
    log.Read();
    EXPECT_THAT(RequestedRegistrators(), ::testing::ElementsAre(0, 1, 2, 3));
    ASSERT_EQ(log.Rows().size(), 3u);
    EXPECT_EQ(log.Rows()[0].Code, 5003u) << "newest first";
    EXPECT_EQ(log.Rows()[2].Code, 5001u);
    EXPECT_EQ(log.Rows()[0].Description, QStringLiteral("Перезагрузка"));
    EXPECT_EQ(messages_.Lines(), QStringList{QStringLiteral("error: Устройство находится в состоянии перезагрузки.")});
    EXPECT_TRUE(link_.abort);
}

TEST_F(EventLogRead, EveryReadReplacesTheRowsAndEmptyAnswersShowNothing) {
    // 99 matches no registrator, so every registrator answers and each gives one row.
    failing_ = 99;
    TEventLog log(link_, messages_, link_.selected, kAllRegistrators, RequestedInterval({0, 0, true}));
    log.Read();
    EXPECT_EQ(log.Rows().size(), 6u);
    // Empty answers echo each code; the six earlier rows must go.
    link_.answer = [](const TBytes& request) { return std::optional<TBytes>(Answer(1, request[1])); };
    log.Read();
    EXPECT_TRUE(log.Rows().empty());
    EXPECT_TRUE(messages_.Lines().isEmpty());
    EXPECT_FALSE(link_.abort);
}

TEST_F(EventLogRead, WideCodesAndTheirTextsReachTheExport) {
    // 0x10000 + 5001 is 70537; it must stay a 32-bit code and has no known text.
    link_.answer = [](const TBytes&) {
        return std::optional<TBytes>(
            Answer(1, 6, Events({EventRecord(k2026, 0x10000 + 5001, 0), EventRecord(k2026 + kDay, 5004, 35)})));
    };
    TEventLog log(link_, messages_, link_.selected, {6}, RequestedInterval({0, 0, true}));
    log.Read();
    ASSERT_EQ(log.Rows().size(), 2u);
    EXPECT_EQ(log.Rows()[1].Code, 70537u) << "not cut to 16 bits (5001)";
    EXPECT_EQ(log.Rows()[1].Description, QStringLiteral("Неизвестный код события"));
    EXPECT_EQ(log.Rows()[0].Info, QStringLiteral("Версия Userware"));

    // With this second argument, the first exported row is the record that Rows() lists second.
    const TExportTable table = log.ExportTable(QStringLiteral("Журнал"), {1, 0});
    ASSERT_EQ(table.columns.size(), 4u);
    EXPECT_EQ(table.columns[1].caption, QStringLiteral("Код"));
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].cells[1].toULongLong(), 70537u);
    EXPECT_EQ(ExportCellText(table.rows[0].cells[0]), "01.01.2026 00:00:00");
    EXPECT_EQ(table.rows[1].cells[3].toString(), QStringLiteral("Версия Userware"));
}

TEST_F(EventLogRead, TimesBeyondAnyCalendarStayWithinRange) {
    // The extreme wire values of time and date-time argument (code 5006).
    link_.answer = [](const TBytes&) {
        // Extreme times and arguments must not overflow on conversion: each exported date keeps
        // its side of now.
        return std::optional<TBytes>(
            Answer(1, 0, Events({EventRecord(INT64_MAX, 5006, INT64_MIN), EventRecord(INT64_MIN, 5006, INT64_MAX)})));
    };
    TEventLog log(link_, messages_, link_.selected, {0}, RequestedInterval({0, 0, true}));
    log.Read();
    ASSERT_EQ(log.Rows().size(), 2u);
    const TExportTable table = log.ExportTable(QStringLiteral("Журнал"), {0, 1});
    ASSERT_EQ(table.rows.size(), 2u);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_GT(table.rows[0].cells[0].toDateTime(), now) << "the far future stays in the future";
    EXPECT_LT(table.rows[1].cells[0].toDateTime(), now) << "the far past stays in the past";
}

}  // namespace
