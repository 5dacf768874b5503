// The logic of the service windows: the time source's two times, the quick
// stand's buttons and address set, the periodic restart's steps and the
// state text.
#include "DebianPython.h"
#include "FakeClock.h"
#include "FakeLink.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "WireBytes.h"
#include "service/ItvTime.h"
#include "service/PeriodicRestartLogic.h"
#include "service/QuickStandLogic.h"
#include "service/StateInfo.h"

#include <gtest/gtest.h>

namespace {

const int64_t k2026 = 1767225600000;  // 2026-01-01 00:00 on the wire

// Each payload goes to DecodeItvValue with id 0x68 requested. A value decodes only when the first
// byte is that id and at least eight bytes follow it. A trailing extra byte is ignored, so the
// eight-byte payload without an id fails, and the payload led by 0x69 fails on its id alone.
TEST(ItvTime, AValueNeedsMoreThanEightBytesAndItsOwnId) {
    struct Case {
        const char* name;
        TBytes payload;
        bool value;
    } cases[] = {
        {"id and date-time", Concat({{0x68}, BigEndian(k2026, 8)}), true},
        {"a byte more is still read", Concat({{0x68}, BigEndian(k2026, 8), {0}}), true},
        {"eight bytes", BigEndian(k2026, 8), false},
        {"the other parameter's id", Concat({{0x69}, BigEndian(k2026, 8)}), false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = DecodeItvValue(0x68, TWireReader(c.payload));
        EXPECT_EQ(value.has_value(), c.value);
        if (value) {
            // Every case that decodes carries k2026 unchanged, so one expected text serves all of
            // them.
            EXPECT_EQ(ItvTimeText(*value), "01.01.2026 00:00:00.000");
        }
    }
}

// ReadItvTimes asks for both ids in turn. It yields a result only when both answers decode, and it
// stays quiet on failure: no result and the link's abort flag left clear.
TEST(ItvTime, BothTimesOrNoneAndFailuresStayQuiet) {
    TFakeLink link;
    // The fake echoes the requested id, which is the request's last byte. For 0x69 it adds only
    // seven date bytes, so that answer is eight bytes in all and fails the more-than-eight rule
    // while the 0x68 answer decodes.
    link.answer = [](const TBytes& request) -> std::optional<TBytes> {
        const uint8_t id = request.back();
        if (id == 0x69)
            return Answer(0, 0, Concat({{id}, BigEndian(k2026 + 1500, 7)}));  // 8 bytes only
        return Answer(0, 0, Concat({{id}, BigEndian(k2026, 8)}));
    };
    // The first time decoded, yet the result is empty because the pair is kept only whole.
    EXPECT_EQ(ReadItvTimes(link, link.selected), std::nullopt);
    EXPECT_FALSE(link.abort);
    // Two requests, 0x68 first, show the second read is still made after the first one succeeded.
    ASSERT_EQ(link.requests.size(), 2u);
    EXPECT_EQ(link.requests[0].back(), 0x68);
    EXPECT_EQ(link.requests[1].back(), 0x69);

    // Both answers now carry k2026 plus 1500 ms in full eight bytes, so the device time text ends
    // in seconds 01.500.
    link.answer = [](const TBytes& request) {
        return std::optional<TBytes>(Answer(0, 0, Concat({{request.back()}, BigEndian(k2026 + 1500, 8)})));
    };
    const auto times = ReadItvTimes(link, link.selected);
    ASSERT_TRUE(times);
    EXPECT_EQ(ItvTimeText(times->Device), "01.01.2026 00:00:01.500");

    // An error answer to every request gives no times, and still no abort.
    link.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(0, 6)); };
    EXPECT_EQ(ReadItvTimes(link, link.selected), std::nullopt);
    EXPECT_FALSE(link.abort);
}

// The script enumerates independently. Starting at 0x1111 it gives each of 8 ports 30 positions
// and skips any address whose four-digit hex text holds a zero. For example, 0x111F is followed by
// 0x1121, because 0x1120 is skipped.
TEST(QuickStand, TheButtonsAgreeWithAnIndependentEnumeration) {
    const char* script = R"(
address = 0x1111
for port in range(1, 9):
    for position in range(1, 31):
        print("%d %d %04X" % (port, position, address))
        address += 1
        while "0" in "%04X" % address:
            address += 1
)";
    // The script's stdout ends each line with a newline, hence the newline appended to our joined
    // list below.
    const QString python = QString::fromUtf8(RunDebianPython(script, {}));
    QStringList ours;
    for (const TStandButton& button : StandButtons()) {
        ours << QStringLiteral("%1 %2 %3").arg(button.Port).arg(button.Position).arg(button.Caption);
        // Each button is also checked on its own: the hint names its port and position, and the
        // caption read as hex equals its address.
        EXPECT_EQ(button.Hint, QStringLiteral("COM%1: №%2").arg(button.Port).arg(button.Position));
        EXPECT_EQ(button.Caption.toUInt(nullptr, 16), button.Address);
    }
    EXPECT_EQ(ours.join(QLatin1Char('\n')) + QLatin1Char('\n'), python);
    // 240 = 8 ports × 30 positions. The spot checks pin the skipping: port 1 position 30 is 112F
    // because 1120 was skipped, and port 2 starts at 1131 because 1130 was.
    ASSERT_EQ(ours.size(), 240);
    EXPECT_EQ(ours[0], "1 1 1111");
    EXPECT_EQ(ours[29], "1 30 112F");
    EXPECT_EQ(ours[30], "2 1 1131");
    EXPECT_EQ(ours.back(), "8 30 121F");
}

TEST(QuickStand, AButtonWritesThirtyThreeBytesWithItsAddress) {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    TSelectedState opened;
    opened.Station.Address = 0x1111;
    // The link echoes the request's first two bytes as a plain answer, so every write succeeds.
    link.answer = [](const TBytes& request) { return std::optional<TBytes>(Answer(request[0], request[1])); };
    TQuickStandLogic logic(link, boxes, opened);
    bool writingDuringRequest = false;
    // duringRequest runs while the fake handles the request, so it samples Writing() in the middle
    // of the write.
    link.duringRequest = [&] { writingDuringRequest = logic.Writing(); };
    logic.Write(0x1131);
    ASSERT_EQ(link.requests.size(), 1u);
    const TBytes a = BigEndian(0x1131, 4);
    // The payload starts after the first six request bytes. It holds five id bytes, each followed
    // by the four-byte address, then four id bytes each followed by 1: 5×5 + 4×2 = 33.
    const TBytes payload(link.requests[0].begin() + 6, link.requests[0].end());
    EXPECT_EQ(payload,
              Concat({{0x53}, a, {0x52}, a, {0x49}, a, {0x48}, a, {0x0A}, a, {0x4B, 1, 0x4C, 1, 0x55, 1, 0x56, 1}}));
    EXPECT_EQ(payload.size(), 33u);
    // The request still goes to the opened station at 0x1111; the button's address travels only
    // inside the payload.
    EXPECT_EQ(link.stations[0].Address, 0x1111);
    EXPECT_TRUE(writingDuringRequest);
    EXPECT_FALSE(logic.Writing());
    // A successful write shows exactly one info box and nothing else.
    EXPECT_EQ(boxes.Lines(), QStringList{QStringLiteral("info: Данные записаны.")});

    boxes.Clear();
    // An error answer replaces the info box with a single error box.
    link.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(2, 3)); };
    logic.Write(0x1112);
    EXPECT_EQ(boxes.Lines(), QStringList{QStringLiteral("error: Неверный формат запроса (некорректные данные).")});
}

// The periodic restart driven by ticks one second apart.
class PeriodicRestart : public ::testing::Test {
protected:
    // The clock starts at a fixed moment, and stepMs 0 lets time move only through TickAfter.
    // DataAttempts 4 lets the tests tell the logic's own attempt count from the stored setting.
    PeriodicRestart() {
        clock_.now = QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0));
        clock_.stepMs = 0;
        link_.settings.DataAttempts = 4;
    }
    TPeriodicRestartLogic NewWindow() {
        // Every window built here shares deadline_, so a second NewWindow clears the deadline the
        // first window is waiting on.
        deadline_.Clear();  // what the opener does
        return TPeriodicRestartLogic(link_, link_.settings, clock_, link_.selected, deadline_,
                                     {[this] { return ready_; }, [this](bool ready) { ready_ = ready; }});
    }
    // Moves the fake clock first and then steps once, as a timer tick would.
    void TickAfter(TPeriodicRestartLogic& logic, int seconds) {
        clock_.now = clock_.now.addSecs(seconds);
        logic.Step();
    }
    // A restart is counted as any request whose first two bytes are 3 and 2.
    size_t Restarts() const {
        return size_t(std::count_if(link_.requests.begin(), link_.requests.end(),
                                    [](const TBytes& r) { return r[0] == 3 && r[1] == 2; }));
    }

    TFakeLink link_;
    TFakeClock clock_;
    TRestartDeadline deadline_;
    bool ready_ = false;
};

TEST_F(PeriodicRestart, WaitsThirtySecondsAfterTheControllerIsReadyThenRestartsOnce) {
    TPeriodicRestartLogic logic = NewWindow();
    logic.Step();
    EXPECT_TRUE(logic.LogLines().isEmpty()) << "not ready yet";
    ready_ = true;
    // Ready is first seen one second in, so the deadline falls thirty seconds later, at the tick
    // 31 seconds in.
    TickAfter(logic, 1);
    EXPECT_EQ(logic.LogLines(), QStringList{QStringLiteral("01.05.2026 10:00:01 — на связи, ждём 30 секунд...")});
    for (int second = 2; second <= 30; ++second)
        TickAfter(logic, 1);
    EXPECT_EQ(Restarts(), 0u);
    TickAfter(logic, 1);
    EXPECT_EQ(Restarts(), 1u);
    // The restart is sent with attempts -1 while the stored setting stays 4, so the override does
    // not leak into the settings.
    EXPECT_EQ(link_.attemptsSeen.back(), -1);
    EXPECT_EQ(link_.settings.DataAttempts, 4);
    EXPECT_FALSE(ready_) << "the ready indicator turns grey";
    EXPECT_EQ(logic.LogLines().back(), QStringLiteral("01.05.2026 10:00:31 — перезапуск"));
    TickAfter(logic, 40);
    EXPECT_EQ(Restarts(), 1u) << "the next cycle waits for the device-online marker";
}

// Trace: ready at +1 s, grey at +21 s clears the deadline, ready again at +41 s starts a new wait,
// and +61 s is only 20 s into it. Two log lines match the two ready ticks.
TEST_F(PeriodicRestart, AGreyIndicatorClearsAPendingDeadline) {
    TPeriodicRestartLogic logic = NewWindow();
    ready_ = true;
    TickAfter(logic, 1);
    ready_ = false;
    TickAfter(logic, 20);
    EXPECT_FALSE(deadline_.At());
    ready_ = true;
    TickAfter(logic, 20);
    TickAfter(logic, 20);
    EXPECT_EQ(Restarts(), 0u) << "the wait began again at the second ready tick";
    EXPECT_EQ(logic.LogLines().size(), 2);
}

// Trace: first window ready at +1 s (deadline +31 s). Second window opens at +21 s and clears it.
// The first window then sees ready at +41 s and sets +71 s. The second waits at +70 s, and the
// first restarts at +71 s.
TEST_F(PeriodicRestart, ASecondWindowResetsTheDeadlineTheFirstWaitedFor) {
    TPeriodicRestartLogic first = NewWindow();
    ready_ = true;
    TickAfter(first, 1);
    TickAfter(first, 20);
    TPeriodicRestartLogic second = NewWindow();
    TickAfter(first, 20);
    EXPECT_EQ(Restarts(), 0u) << "the first window starts a new wait";
    EXPECT_EQ(first.LogLines().size(), 2);
    TickAfter(second, 29);
    TickAfter(first, 1);
    EXPECT_EQ(Restarts(), 1u) << "both windows share one deadline";
}

// CR, LF and CRLF each end one line. LF followed by CR is two line ends, which leaves an empty
// line between them.
TEST(StateText, CrLfAndCrlfEachEndOneLine) {
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("one\rtwo"), {"one", "two"}},
        {QStringLiteral("one\ntwo"), {"one", "two"}},
        {QStringLiteral("one\r\ntwo"), {"one", "two"}},
        {QStringLiteral("one\n\rtwo"), {"one", "", "two"}},
        {QStringLiteral("one"), {"one"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateTextLines(c.text), c.lines) << c.text.toStdString();
}

// An error answer gives one message box and an empty text.
TEST(StateText, AFailedReadGivesTheEmptyTextAfterItsError) {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    link.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(1, 6)); };
    EXPECT_EQ(ReadStateText(link, link.selected, boxes), QString());
    EXPECT_EQ(boxes.Shown().size(), 1u);
    // The two bytes 0 and 3 ahead of the three text bytes are consumed and do not appear in the
    // text; the CR inside is kept as is.
    link.answer = [](const TBytes&) { return std::optional<TBytes>(Answer(6, 1, {0, 3, 'a', '\r', 'b'})); };
    EXPECT_EQ(ReadStateText(link, link.selected, boxes), "a\rb");
    // The read request is exactly six bytes: kind 6, code 1 and the four bytes 01 02 03 04.
    EXPECT_EQ(link.requests.back(), Concat({{6, 1}, BigEndian(0x01020304, 4)}));
}

}  // namespace
