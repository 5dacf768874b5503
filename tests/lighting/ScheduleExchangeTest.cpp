// The schedule window's exchanges with the controller over a scripted link:
// what each request carries, for which station, and what the operator is
// told on every outcome.
#include "FakeLink.h"
#include "ScheduleLogic.h"
#include "ScriptedMessageBoxes.h"
#include "asuno/AsunoWire.h"
#include "messages/TC65.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Bytes = std::vector<uint8_t>;

// The acknowledgement of a write is kind 7, code 2 and no data. kRefused is the answer every test
// expects to be reported as "Неверный формат запроса".
const Bytes kWriteAcknowledged{7, 2};
const Bytes kRefused{0xFF, 0, 3};

struct ExchangeFixture : ::testing::Test {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    TSelectedState station;
    std::unique_ptr<TAsunoScheduleLogic> logic;

    // The window's station is copied into the link as the console's current one; the test at the
    // end changes the link's copy afterwards.
    ExchangeFixture() {
        station.Station.Name = QStringLiteral("Опора 17");
        station.Station.Address = 0x1AAA;
        link.selected = station;
        logic = std::make_unique<TAsunoScheduleLogic>(link, boxes, station, [] { return 2025; });
    }
    TAsunoScheduleModel& Model() { return logic->Model(); }

    // "caption: text" of every box shown.
    QStringList Shown() const {
        QStringList shown;
        for (const TMessageBoxRequest& box : boxes.Shown())
            shown << box.Caption + QStringLiteral(": ") + box.Text;
        return shown;
    }
    // The payload of each request (past kind, code and password).
    std::vector<Bytes> Payloads() const {
        // The request header is six bytes, so a request with nothing to send is exactly six bytes
        // long, as requests[3] shows at the end.
        std::vector<Bytes> payloads;
        for (const Bytes& message : link.requests)
            payloads.emplace_back(message.begin() + 6, message.end());
        return payloads;
    }
    // The scripted answer and the model survive a Reset; only what was shown and sent is cleared.
    void Reset() {
        boxes.Clear();
        link.requests.clear();
        link.stations.clear();
    }
};

QString Plain(const char* text) { return QStringLiteral("Ошибка: ") + text; }
QString Info(const QString& text) { return QStringLiteral("Информация: ") + text; }

TEST(DaysWritten, SuffixesForOneToThirtyOneDays) {
    for (int n = 1; n <= 31; ++n) {
        SCOPED_TRACE(n);
        const char* suffix = " дней записано в контроллер";
        // The ending follows Russian plural rules within 1 to 31: 1, 21 and 31 take "день", 2–4
        // and 22–24 take "дня", and all other counts, including 11 to 14, take "дней".
        if (n == 1 || n == 21 || n == 31)
            suffix = " день записано в контроллер";
        else if ((n >= 2 && n <= 4) || (n >= 22 && n <= 24))
            suffix = " дня записано в контроллер";
        EXPECT_EQ(DaysWrittenText(n), QStringLiteral("Расписание на %1").arg(n) + QString::fromUtf8(suffix));
    }
}

TEST_F(ExchangeFixture, TheDayCountIsCheckedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        const char* text;
        const char* wantText;
        size_t wantRequests;
        QString wantShown;
    };
    // A signed count is written as its size but the field keeps "-3". Out of range numbers are
    // clamped in the field (0 to 1, 40 to 31) and nothing is sent. Text that is not a number keeps
    // its text and gets a different message. Each case shows exactly one box.
    const Case cases[] = {
        {"minus three writes three", "-3", "-3", 3, Info(DaysWrittenText(3))},
        {"blanks around", " 2 ", " 2 ", 2, Info(DaysWrittenText(2))},
        {"zero", "0", "1", 0, Plain("Укажите число дней для записи от 1 до 31")},
        {"forty", "40", "31", 0, Plain("Укажите число дней для записи от 1 до 31")},
        {"empty", "", "", 0, Plain("Укажите число дней для записи от 1 до 31")},
        {"letters", "три", "три", 0, Plain("Число дней должно быть целым от 1 до 31. Повторите ввод.")},
        {"too big for a number", "99999999999", "99999999999", 0,
         Plain("Число дней должно быть целым от 1 до 31. Повторите ввод.")},
    };
    // The answer is set once, outside the loop, because Reset keeps it.
    link.answer = [](const Bytes&) { return kWriteAcknowledged; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        QString text = QString::fromUtf8(c.text);
        logic->WriteDays(text);
        EXPECT_EQ(text, QString::fromUtf8(c.wantText));
        EXPECT_EQ(link.requests.size(), c.wantRequests);
        EXPECT_EQ(Shown(), QStringList{c.wantShown});
    }
}

TEST_F(ExchangeFixture, DaysRunOnThroughTheFollowingSlotsAndStopAtTheYearsEnd) {
    link.answer = [](const Bytes&) { return kWriteAcknowledged; };
    Model().ShowMonth(0);
    // This selects 30 January, so three days run into 1 February. The model holds no points, so
    // every day goes out with count 0.
    Model().PressCell(0, 29);
    QString three = QStringLiteral("3");
    logic->WriteDays(three);
    // 30 and 31 January, then 1 February, each in its own 7/2 (no points: count 0).
    EXPECT_EQ(Payloads(), (std::vector<Bytes>{{0, 30, 0}, {0, 31, 0}, {1, 1, 0}}));
    for (const Bytes& message : link.requests)
        EXPECT_EQ(Bytes(message.begin(), message.begin() + 2), (Bytes{7, 2}));

    Reset();
    Model().ShowMonth(11);
    // From 20 December only 12 days remain. The write stops there and appends the year's-end note
    // to the count.
    Model().PressCell(0, 19);
    QString month = QStringLiteral("31");
    logic->WriteDays(month);
    EXPECT_EQ(link.requests.size(), 12u) << "20 to 31 December";
    EXPECT_EQ(Payloads().back(), (Bytes{11, 31, 0}));
    EXPECT_EQ(Shown(), QStringList{Info(DaysWrittenText(12) +
                                        QStringLiteral(". Год закончился на 31 декабря, дальше дней нет."))});
}

TEST_F(ExchangeFixture, ARefusedDayEndsTheWriteWithoutTheCount) {
    int request = 0;
    // Only the second request is refused. Writing stops there, and the count box is replaced by
    // the error.
    link.answer = [&request](const Bytes&) { return ++request == 2 ? kRefused : kWriteAcknowledged; };
    QString five = QStringLiteral("5");
    logic->WriteDays(five);
    EXPECT_EQ(link.requests.size(), 2u);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Ошибка: Неверный формат запроса (некорректные данные).")});
}

TEST_F(ExchangeFixture, WritingTheYearSendsEverySlotOfTheDayList) {
    // This puts one point on 3 March, 18:30 80 0.
    TC65Response answer = TC65Response::FromAnswer({7, 0, 2, 3, 1, 0x92, 0x1E});
    ASSERT_EQ(Model().PlaceScheduleAnswer(answer), TScheduleAnswer::Placed);
    link.answer = [](const Bytes&) { return kWriteAcknowledged; };
    logic->WriteSchedule();
    ASSERT_EQ(link.requests.size(), 1u);
    TDinamicByteArray want;
    AppendDayList(want, Model().DayList());
    EXPECT_EQ(Payloads()[0], want);
    // Each of the 372 slots has a three-byte header, and the single point adds two: 1116 + 2 =
    // 1118.
    EXPECT_EQ(Payloads()[0].size(), 372u * 3 + 2);
    EXPECT_EQ(Shown(), QStringList{Info(QStringLiteral("Расписание записано в контроллер"))});

    Reset();
    link.answer = [](const Bytes&) { return kRefused; };
    logic->WriteSchedule();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Ошибка: Неверный формат запроса (некорректные данные).")});
}

TEST_F(ExchangeFixture, AFailedWriteShowsOnlyItsError) {
    struct Case {
        const char* what;
        std::optional<Bytes> answer;
        QStringList wantShown;
    };
    const QString refusal = QStringLiteral("Ошибка: Неверный формат запроса (некорректные данные).");
    const Case cases[] = {
        {"refused", kRefused, {refusal}},
        {"no answer (the link reports it)", std::nullopt, {}},
        {"data where an acknowledgement belongs", Bytes{7, 2, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every write must make exactly one request and show only the error, or nothing at all. No
        // answer and an answer with data where an acknowledgement belongs both show no box.
        link.answer = [&c](const Bytes& message) {
            std::optional<Bytes> answer = c.answer;
            // Without this echo, WriteDays and WriteCorrections would be given an answer to
            // another request.
            if (answer && (*answer)[0] == 7)
                (*answer)[1] = message[1];  // the echo of the request's code
            return answer;
        };
        for (const std::function<void()>& write :
             std::vector<std::function<void()>>{[&] { logic->WriteSchedule(); },
                                                [&] {
                                                    QString two = QStringLiteral("2");
                                                    logic->WriteDays(two);
                                                },
                                                [&] { logic->WriteCorrections(); }}) {
            Reset();
            write();
            EXPECT_EQ(link.requests.size(), 1u);
            EXPECT_EQ(Shown(), c.wantShown);
        }
    }
}

TEST_F(ExchangeFixture, ReadingTheScheduleOnEveryKindOfAnswer) {
    struct Case {
        const char* what;
        std::optional<Bytes> answer;
        bool wantChanged;
        QStringList wantShown;
    };
    const QString notRead = Info(QStringLiteral("Расписание не прочитано"));
    // Only a whole answer with code 0 replaces the list. An error answer shows its error before
    // "not read". A wrong code, a cut record and no data only show "not read".
    const Case cases[] = {
        {"days", Bytes{7, 0, 4, 9, 1, 0x06, 0x00}, true, {Info(QStringLiteral("Расписание прочитано из контроллера"))}},
        {"an error answer",
         kRefused,
         false,
         {QStringLiteral("Ошибка: Неверный формат запроса (некорректные данные)."), notRead}},
        {"no answer", std::nullopt, false, {notRead}},
        {"no data", Bytes{7, 0}, false, {notRead}},
        {"a cut record", Bytes{7, 0, 4, 9, 2, 0x06, 0x00}, false, {notRead}},
        {"an answer to another request", Bytes{7, 3, 4, 9, 1, 0x06, 0x00}, false, {notRead}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from 1 January 18:00 in slot 0, so a change shows as slot 0 emptied and
        // 9 May filled.
        TC65Response before = TC65Response::FromAnswer({7, 0, 0, 1, 1, 0x12, 0x00});
        Model().PlaceScheduleAnswer(before);
        Reset();
        link.answer = [&c](const Bytes&) { return c.answer; };
        EXPECT_EQ(logic->ReadSchedule(), c.wantChanged);
        EXPECT_EQ(Shown(), c.wantShown);
        EXPECT_EQ(Model().DayList().Items(0).Count(), c.wantChanged ? 0 : 1);
        EXPECT_EQ(Model().DayList().Items(TAsunoDayList::SlotIndex(4, 9)).Count(), c.wantChanged ? 1 : 0);
    }
}

TEST_F(ExchangeFixture, AFailedCorrectionsReadKeepsTheListItHad) {
    // The first read fills the list with one correction of -5 for the failed reads to keep.
    link.answer = [](const Bytes&) { return Bytes{7, 3, 2, 3, 10, 30, 0xFB}; };
    ASSERT_TRUE(logic->ReadCorrections());
    ASSERT_EQ(Model().CorrectionList().Count(), 1);
    EXPECT_EQ(Model().CorrectionList().Items(0).Correction, -5);

    struct Case {
        const char* what;
        std::optional<Bytes> answer;
        int wantCount;
        QStringList wantShown;
    };
    const Case cases[] = {
        {"an error answer", kRefused, 1, {QStringLiteral("Ошибка: Неверный формат запроса (некорректные данные).")}},
        {"no answer", std::nullopt, 1, {}},
        // The controller holds none: the list is empty now.
        {"no data", Bytes{7, 3}, 0, {}},
    };
    // An answer with no data empties the list; only an error answer shows a box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        link.answer = [&c](const Bytes&) { return c.answer; };
        logic->ReadCorrections();
        EXPECT_EQ(Model().CorrectionList().Count(), c.wantCount);
        EXPECT_EQ(Shown(), c.wantShown);
    }
}

TEST_F(ExchangeFixture, AnExceptionIsShownWhateverTheExchange) {
    // Each request is still recorded before the throw. The exception's text is shown right after
    // "Исключение", then a second box names the exchange that failed.
    link.duringRequest = [] { throw std::runtime_error(": обрыв"); };
    struct Case {
        const char* what;
        std::function<void(TAsunoScheduleLogic&)> exchange;
        const char* failed;
    };
    const Case cases[] = {
        {"read", [](TAsunoScheduleLogic& l) { l.ReadSchedule(); }, "Расписание не прочитано"},
        {"write", [](TAsunoScheduleLogic& l) { l.WriteSchedule(); }, "Расписание не записано"},
        {"write days",
         [](TAsunoScheduleLogic& l) {
             QString two = QStringLiteral("2");
             l.WriteDays(two);
         },
         "Расписание не записано"},
        {"write corrections", [](TAsunoScheduleLogic& l) { l.WriteCorrections(); }, "Поправки не записаны"},
        {"read corrections", [](TAsunoScheduleLogic& l) { l.ReadCorrections(); }, "Поправки не прочитаны"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.exchange(*logic);
        EXPECT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(Shown(), (QStringList{Info(QStringLiteral("Исключение: обрыв")),
                                        Info(QStringLiteral("Исключение. ") + QString::fromUtf8(c.failed))}));
    }
}

TEST_F(ExchangeFixture, EveryRequestGoesToTheWindowsOwnStation) {
    // The console moves on to another controller after the window opened.
    link.selected.Station.Address = 0x2BBB;
    // The answer echoes kind and code with no data, so every exchange completes.
    link.answer = [](const Bytes& message) { return Bytes{message[0], message[1]}; };
    logic->ReadSchedule();
    logic->WriteSchedule();
    QString one = QStringLiteral("1");
    logic->WriteDays(one);
    logic->WriteCorrections();
    logic->ReadCorrections();
    // Each of the five requests goes to 0x1AAA, the station the logic was built with, not the
    // link's current 0x2BBB.
    ASSERT_EQ(link.stations.size(), 5u);
    for (const TStancDescription& target : link.stations)
        EXPECT_EQ(target.Address, 0x1AAA);
    // With no corrections, the corrections write carries only the six-byte header.
    EXPECT_EQ(link.requests[3], (Bytes{7, 5, 1, 2, 3, 4})) << "the corrections, none yet";
}

}  // namespace
