// The logic of the windows that act on the controller: the discrete
// outputs, the AT console and the password change.
#include "FakeClock.h"
#include "FakeLink.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "WireBytes.h"
#include "atcommand/AtConsoleLogic.h"
#include "discrete/DiscretOutputsLogic.h"
#include "messages/TC65Consts.h"
#include "password/ChangePasswordLogic.h"

#include <gtest/gtest.h>

namespace {

// The four password bytes every request carries right after its kind and code; 0x01020304 goes
// big-endian as 01 02 03 04.
const TBytes kPassword = BigEndian(0x01020304, 4);  // TFakeLink's password

const QString kSwitched = QStringLiteral("info: Состояние дискретного вывода изменено.");

// Each click must send exactly one request: kind 5, code 1 with a 4-byte output and a byte 0 for
// active or 1 for inactive, or code 2 with a 4-byte output and an 8-byte duration; output 3 active
// is 05 01, password, 00 00 00 03, 00.
TEST(DiscretOutputs, RequestsTheWindowSends) {
    struct Case {
        const char* name;
        std::function<TOutputResult(TDiscretOutputsLogic&)> click;
        TBytes request;
    } cases[] = {
        {"output 3 active", [](auto& l) { return l.SetActive(3); }, Concat({{5, 1}, kPassword, {0, 0, 0, 3, 0}})},
        {"output 0 inactive", [](auto& l) { return l.SetInactive(0); }, Concat({{5, 1}, kPassword, {0, 0, 0, 0, 1}})},
        {"output 2 for 200 ms", [](auto& l) { return l.Pulse(2, QStringLiteral("200")); },
         Concat({{5, 2}, kPassword, BigEndian(2, 4), BigEndian(200, 8)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeLink link;
        TScriptedMessageBoxes boxes;
        TSelectedState opened;
        // The window's station (0x1111) and the link's selected one (0x2222) differ, so the check
        // on stations[0] shows which one addresses the request.
        opened.Station.Address = 0x1111;
        link.selected.Station.Address = 0x2222;
        // The fake controller acknowledges any request by echoing its kind and code with no
        // payload.
        link.answer = [](const TBytes& request) { return std::optional<TBytes>(Answer(request[0], request[1])); };
        TDiscretOutputsLogic logic(link, boxes, opened);
        EXPECT_EQ(c.click(logic), TOutputResult::Switched);
        ASSERT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(link.requests[0], c.request);
        EXPECT_EQ(link.stations[0].Address, 0x1111) << "the station the window names";
        EXPECT_EQ(boxes.Lines(), QStringList{kSwitched});
    }
}

TEST(DiscretOutputs, APulseNeedsAPositiveWholeNumber) {
    // Zero, a negative, a word, an empty text, one past the int32 maximum and a fraction are each
    // refused with one error box before any request goes out.
    for (const char* text : {"0", "-5", "abc", "", "2147483648", "1.5"}) {
        SCOPED_TRACE(text);
        TFakeLink link;
        TScriptedMessageBoxes boxes;
        TDiscretOutputsLogic logic(link, boxes, link.selected);
        EXPECT_EQ(logic.Pulse(0, QString::fromLatin1(text)), TOutputResult::BadDuration);
        EXPECT_TRUE(link.requests.empty());
        EXPECT_EQ(boxes.Lines(), QStringList{QStringLiteral("error: Необходимо ввести целое положительное число.")});
    }
    // The int32 maximum itself is accepted, so the bound is exactly the signed 32-bit range.
    EXPECT_EQ(PulseDuration(QStringLiteral("2147483647")), 2147483647);
}

TEST(DiscretOutputs, ARefusalShowsTheControllersTextAndNeitherAbortsNorSaysSwitched) {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    // ErrorAnswer(1, 4) is 0xFF, code 1, error 4; the box must show the controller's text for
    // error 4, and the link's abort flag stays false.
    link.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(1, 4)); };
    TDiscretOutputsLogic logic(link, boxes, link.selected);
    EXPECT_EQ(logic.SetActive(1), TOutputResult::Failed);
    EXPECT_EQ(boxes.Lines(), QStringList{QStringLiteral("error: Ошибка работы с GPIO.")});
    EXPECT_FALSE(link.abort);
}

// Line feeds are removed and each carriage return splits: "\r\nOK\r\n" gives "", "OK", ""; two
// returns in a row leave an empty line between; an empty answer and "\n\n" each give one empty
// line.
TEST(AtAnswer, LineFeedsDroppedCarriageReturnsCut) {
    struct Case {
        QString answer;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("\r\nOK\r\n"), {"", "OK", ""}},
        {QString(), {""}},
        {QStringLiteral("OK"), {"OK"}},
        {QStringLiteral("+CSQ: 20,99\r\rOK"), {"+CSQ: 20,99", "", "OK"}},
        {QStringLiteral("\n\n"), {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitAtAnswer(c.answer), c.lines) << c.answer.toStdString();
}

TEST(AtAnswer, TheMemoKeepsTheLast65Lines) {
    TAtAnswerLines memo;
    QStringList seventy;
    for (int i = 1; i <= 70; ++i)
        seventy << QString::number(i);
    memo.Append(seventy.join(QLatin1Char('\r')));
    ASSERT_EQ(memo.Lines().size(), 65u);
    EXPECT_EQ(memo.Lines().front(), "6");
    EXPECT_EQ(memo.Lines().back(), "70");
}

class AtConsole : public ::testing::Test {
protected:
    AtConsole() {
        // The fixed clock makes RunTime a known string.
        clock_.now = QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0));
        // Every command is answered with "\r\nOK\r\n" written by TWireWriter::AddString as the
        // payload after the echoed kind and code.
        link_.answer = [](const TBytes& request) -> std::optional<TBytes> {
            TWireWriter text;
            text.AddString(QStringLiteral("\r\nOK\r\n"));
            return Answer(request[0], request[1], text.Bytes());
        };
    }
    TFakeLink link_;
    TScriptedMessageBoxes boxes_;
    TFakeClock clock_;
    // Declared after link_, boxes_ and clock_, so those members are made before logic_ takes
    // references to them.
    TAtConsoleLogic logic_{link_, boxes_, clock_, link_.selected};
};

// Empty lines are skipped; each sent line is kind 3, code 5, password, a two-byte length and the
// text ("AT" is 00 02 'A' 'T', "AT+CSQ" 00 06 and six bytes), and the callback runs once per sent
// command; two answers of "", "OK", "" make six memo lines.
TEST_F(AtConsole, EveryNonEmptyLineGoesAsOneRequest) {
    int shown = 0;
    EXPECT_TRUE(logic_.Run({"AT", "", "AT+CSQ", ""}, [&] { ++shown; }));
    ASSERT_EQ(link_.requests.size(), 2u);
    EXPECT_EQ(link_.requests[0], Concat({{3, 5}, kPassword, {0, 2, 'A', 'T'}}));
    EXPECT_EQ(link_.requests[1], Concat({{3, 5}, kPassword, {0, 6, 'A', 'T', '+', 'C', 'S', 'Q'}}));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(logic_.Answers().Lines(), (std::deque<QString>{"", "OK", "", "", "OK", ""}));
    EXPECT_EQ(logic_.RunTime(), "01.05.2026 10:00:00");
}

// Each failed command adds one empty memo line and one box, the second command still goes, and the
// link is not aborted.
TEST_F(AtConsole, AFailedCommandAddsAnEmptyLineAndTheRunGoesOn) {
    link_.answer = [](const TBytes&) { return std::optional<TBytes>(ErrorAnswer(5, 6)); };
    EXPECT_TRUE(logic_.Run({"AT", "ATI"}));
    EXPECT_EQ(link_.requests.size(), 2u);
    EXPECT_EQ(logic_.Answers().Lines(), (std::deque<QString>{"", ""}));
    EXPECT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_FALSE(link_.abort);
}

TEST_F(AtConsole, ALineThatCannotGoStopsTheRunBeforeItsFirstRequest) {
    struct Case {
        QString bad;
        QString message;
    } cases[] = {
        {QStringLiteral("AT\rAT+CFUN=0"),
         QStringLiteral("Строка 2 содержит управляющий символ (код 13). Команды не отправлены.")},
        {QStringLiteral("AT+CMGS=1\x1A"),
         QStringLiteral("Строка 2 содержит управляющий символ (код 26). Команды не отправлены.")},
        {QStringLiteral("\x1B[A"),
         QStringLiteral("Строка 2 содержит управляющий символ (код 27). Команды не отправлены.")},
        {QStringLiteral("AT\x7F"),
         QStringLiteral("Строка 2 содержит управляющий символ (код 127). Команды не отправлены.")},
        {QStringLiteral("AT\tI"),
         QStringLiteral("Строка 2 содержит управляющий символ (код 9). Команды не отправлены.")},
        {QString(65535, QLatin1Char('A')) + QStringLiteral("Б"),
         QStringLiteral("Строка 2 длиннее 65535 байт. Команды не отправлены.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The fixture lives across all cases, so the boxes are cleared per case while
        // link_.requests must stay empty through every one.
        boxes_.Clear();
        EXPECT_FALSE(logic_.Run({"AT", c.bad, "ATI"}));
        EXPECT_TRUE(link_.requests.empty());
        EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral("error: ") + c.message});
    }
    // Exactly 65535 bytes is accepted, the most the two-byte length field of the requests above
    // can hold.
    EXPECT_EQ(AtCommandsRefusal({QString(65535, QLatin1Char('A'))}), std::nullopt) << "65535 bytes still go";
}

// Both edits must parse as a non-negative whole number before they are compared, so "12" against
// "abc" gets the number refusal, not the mismatch; a value past the int32 maximum gets its own
// refusal, and Value is set only when there is no refusal.
TEST(NewPassword, ChecksOfTheTwoEdits) {
    const QString notNumber = QStringLiteral("Пароль должен быть представлен целым неотрицательным числом.");
    const QString differ = QStringLiteral("Образы пароля отличаются.");
    const QString tooLarge = QStringLiteral("Значение пароля слишком велико.");
    struct Case {
        const char* first;
        const char* second;
        std::optional<int32_t> value;
        QString refusal;
    } cases[] = {
        {"12", "12", 12, {}},
        {"0", "0", 0, {}},
        {"2147483647", "2147483647", 2147483647, {}},
        {"12", "13", std::nullopt, differ},
        {"-1", "-1", std::nullopt, notNumber},
        {"12", "abc", std::nullopt, notNumber},
        {"", "", std::nullopt, notNumber},
        {"2147483648", "2147483648", std::nullopt, tooLarge},
        {"9999999999", "9999999999", std::nullopt, tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        const TNewPassword checked = CheckNewPassword(QString::fromLatin1(c.first), QString::fromLatin1(c.second));
        EXPECT_EQ(checked.Value, c.value);
        EXPECT_EQ(checked.Refusal, c.refusal);
    }
}

class PasswordChange : public ::testing::Test {
protected:
    // kOld is TFakeLink's password, the same value kPassword spells out; kNew is the one the tests
    // write.
    static constexpr int32_t kOld = 0x01020304;
    static constexpr int32_t kNew = 7654321;

    // The controller's side: the write's answer, then whether it takes the
    // new password afterwards (nothing: it stays silent).
    void Controller(std::optional<TBytes> writeAnswer, std::optional<bool> takesNew) {
        link_.answer = [=](const TBytes& request) -> std::optional<TBytes> {
            // Kind 0 code 2 is the write; every other request is taken as the check read that
            // follows it.
            if (request[0] == 0 && request[1] == 2)
                return writeAnswer;
            if (!takesNew)
                return std::nullopt;
            // Bytes 2 to 5 of a request are its password; the controller answers wrong-password
            // unless the carried one is the one it accepts (the new one when takesNew is true, the
            // old one when false).
            const bool carriesNew = TBytes(request.begin() + 2, request.begin() + 6) == BigEndian(kNew, 4);
            if (carriesNew != *takesNew)
                return ErrorAnswer(0, kErrorWrongPassword);
            TWireWriter version;
            version.AddByte(piUserwareVersion);
            version.AddString(QStringLiteral("3.10.1"));
            return Answer(0, 0, version.Bytes());
        };
    }

    // No box may name either password.
    void ExpectNoPasswordShown() const {
        // The decimal forms of both passwords must appear in no box text.
        for (const QString& text : boxes_.Lines()) {
            EXPECT_FALSE(text.contains(QString::number(kOld))) << text.toStdString();
            EXPECT_FALSE(text.contains(QString::number(kNew))) << text.toStdString();
        }
    }

    TFakeLink link_;
    TScriptedMessageBoxes boxes_;
    TChangePasswordLogic logic_{link_, boxes_, link_.settings};
};

TEST_F(PasswordChange, AnAcknowledgedWriteGoesOnceAndTheLinkTakesTheNewPassword) {
    link_.settings.DataAttempts = 5;
    Controller(Answer(0, 2), true);
    EXPECT_EQ(logic_.CurrentPasswordText(), QString::number(kOld));
    EXPECT_TRUE(logic_.Write(QString::number(kNew), QString::number(kNew)));
    ASSERT_EQ(link_.requests.size(), 1u);
    // The write is 00 02, the old password, a byte 0x1F and the new password, sent once with an
    // attempts value of -1 while settings.DataAttempts stays 5.
    EXPECT_EQ(link_.requests[0], Concat({{0, 2}, BigEndian(kOld, 4), {0x1F}, BigEndian(kNew, 4)}));
    EXPECT_EQ(link_.attemptsSeen, std::vector<int>{-1});
    EXPECT_EQ(link_.settings.DataAttempts, 5);
    // After the acknowledged write the link itself uses the new password.
    EXPECT_EQ(link_.password.Password, kNew);
    EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral("info: Новый пароль успешно установлен.")});
    ExpectNoPasswordShown();
}

TEST_F(PasswordChange, WithoutAnAnswerOneReadWithTheNewPasswordDecides) {
    struct Case {
        const char* name;
        std::optional<bool> takesNew;
        int32_t kept;
        TMessageIcon icon;
    } cases[] = {
        {"the controller took it", true, kNew, TMessageIcon::Information},
        {"the controller kept the old one", false, kOld, TMessageIcon::Error},
        {"the controller stays silent", std::nullopt, kOld, TMessageIcon::Error},
    };
    // The fixture is reused across cases, so the link's password, its requests, its attempt log
    // and the boxes are reset for each one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link_.password.Password = kOld;
        link_.requests.clear();
        link_.attemptsSeen.clear();
        boxes_.Clear();
        Controller(std::nullopt, c.takesNew);
        // With no answer to the write, a second request, 00 00 with the new password and 0x23,
        // decides: acceptance keeps the new password with an information box; a wrong-password
        // error or silence keeps the old one with an error box.
        EXPECT_EQ(logic_.Write(QString::number(kNew), QString::number(kNew)), c.kept == kNew);
        ASSERT_EQ(link_.requests.size(), 2u);
        EXPECT_EQ(link_.requests[1], Concat({{0, 0}, BigEndian(kNew, 4), {0x23}})) << "the check carries the new one";
        EXPECT_EQ(link_.attemptsSeen, (std::vector<int>{-1, -1}));
        EXPECT_EQ(link_.password.Password, c.kept);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(boxes_.Shown()[0].Icon, c.icon);
        ExpectNoPasswordShown();
    }
}

TEST_F(PasswordChange, ARefusalOrABadEntryChangesNothing) {
    // A refused write sends nothing more and leaves the old password.
    Controller(ErrorAnswer(2, 6), true);
    EXPECT_FALSE(logic_.Write(QString::number(kNew), QString::number(kNew)));
    EXPECT_EQ(link_.password.Password, kOld);
    EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral("error: Операция не поддерживается.")});
    EXPECT_EQ(link_.requests.size(), 1u);

    boxes_.Clear();
    // Differing entries are refused before the link is used, so the request count stays at 1.
    EXPECT_FALSE(logic_.Write(QStringLiteral("1"), QStringLiteral("2")));
    EXPECT_EQ(link_.requests.size(), 1u);
    EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral("error: Образы пароля отличаются.")});
}

}  // namespace
