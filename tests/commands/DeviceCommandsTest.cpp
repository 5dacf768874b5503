// The one-shot device commands: their questions, the requests they send and
// the boxes that end them; the userware start's line to the module.
#include "FakeLink.h"
#include "MessageBoxes.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "WireBytes.h"
#include "commands/DeviceCommands.h"
#include "datetime/DeviceClock.h"
#include "events/EventLog.h"
#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

#include <gtest/gtest.h>

namespace {

// How the fake link answers every request: an ordinary answer, an error answer with code 6, or no
// answer at all.
enum class TOutcome { Accepted, Refused, Silent };

// One row of the parameterised test: the command to run, the scripted yes/no answers, how the link
// replies, and what must follow.
struct TCommandCase {
    const char* name;
    void (TDeviceCommands::*run)();
    std::vector<bool> answers;  // to the questions, in order
    TOutcome outcome;
    std::vector<TBytes> requests;  // kind and code of each request sent
    // The power-off and restart cases expect -1 here; every other request expects the 5 that the
    // test sets on the link.
    std::vector<int> attempts;     // DataAttempts in force at each request
    // The lines as the scripted boxes record them, a kind prefix and then the text.
    QStringList shown;
    // The values passed to the ready-indicator callback, in order.
    std::vector<bool> readyIndicator;
};

// The confirmation questions, as the scripted boxes record them with the ask: prefix.
const QString kHot = QStringLiteral("ask: Вы уверены, что хотите выполнить горячий перезапуск?");
const QString kCold1 = QStringLiteral("ask: Вы уверены, что хотите выполнить холодный перезапуск?");
const QString kCold2 = QStringLiteral(
    "ask: Будут приняты заводские настройки. Вы уверены, что всё ещё хотите выполнить холодный перезапуск?");
const QString kClear = QStringLiteral("ask: Вы уверены, что хотите очистить все регистраторы?");
const QString kEthalon =
    QStringLiteral("ask: Вы уверены, что хотите принять текущие настройки контроллера в качестве эталонных?");

// The text shown for an error answer with code 6, which is the code the Refused outcome sends.
const QString kRefusedText = QStringLiteral("error: Операция не поддерживается.");

class DeviceCommandsTest : public ::testing::TestWithParam<TCommandCase> {};

TEST_P(DeviceCommandsTest, QuestionsRequestsAndMessages) {
    const TCommandCase& c = GetParam();
    TFakeLink link;
    TScriptedMessageBoxes messages;
    messages.AnswerYesNo(c.answers);
    // Set to 5 so the test can see which requests run with another value and check that 5 is back
    // afterwards.
    link.settings.DataAttempts = 5;
    link.answer = [&](const TBytes& request) -> std::optional<TBytes> {
        switch (c.outcome) {
        // Answers with the request's first two bytes and a payload of {0}.
        case TOutcome::Accepted: return Answer(request[0], request[1], {0});
        case TOutcome::Refused: return ErrorAnswer(request[1], 6);
        case TOutcome::Silent: return std::nullopt;
        }
        return std::nullopt;
    };
    std::vector<bool> ready;
    // Stands in for the parameter window's command, which reports its own refusal.
    auto setEthalon = [&] {
        // Accepted only when the response is not an error answer; otherwise the error text,
        // kRefusedText for code 6, is shown here before SetEthalon adds its own line.
        const auto response = ExecuteCommand(tc65::kSetEthalon, link, link.selected);
        if (ResponseAccepted(response.get()))
            return true;
        ShowResponseError(messages, response.get());
        return false;
    };
    // The host gives the commands the link, the boxes, the settings whose DataAttempts they
    // change, the ready callback and the ethalon routine.
    TDeviceCommands commands(
        TDeviceCommandHost{link, messages, link.settings, [&](bool value) { ready.push_back(value); }, setEthalon});
    (commands.*c.run)();

    // Only the first two bytes of each request are compared, because the rest depends on each
    // command's data.
    std::vector<TBytes> kindsAndCodes;
    for (const auto& request : link.requests)
        kindsAndCodes.push_back({request[0], request[1]});
    EXPECT_EQ(kindsAndCodes, c.requests);
    EXPECT_EQ(link.attemptsSeen, c.attempts);
    // Every command that changes DataAttempts for a request must put it back, whether the device
    // answered, refused or stayed silent.
    EXPECT_EQ(link.settings.DataAttempts, 5) << "restored";
    EXPECT_EQ(messages.Lines(), c.shown);
    EXPECT_EQ(ready, c.readyIndicator);
}

// Each case is named after its name field, so a failing command shows in the test name. A declined
// question sends no request and shows only the questions. A silent power off or restart is still
// reported as passed, while a silent SIM toggle is reported as refused. Hot and cold restart send
// false to the ready indicator once passed, and so does an accepted SIM toggle.
INSTANTIATE_TEST_SUITE_P(
    AllCommands, DeviceCommandsTest,
    ::testing::Values(
        TCommandCase{
            "GarbageCollection", &TDeviceCommands::GarbageCollection, {}, TOutcome::Refused, {{3, 0}}, {5}, {}, {}},
        TCommandCase{"PowerOffSilent",
                     &TDeviceCommands::PowerOff,
                     {},
                     TOutcome::Silent,
                     {{3, 1}},
                     {-1},
                     {QStringLiteral("info: Команда выключения передана устройству.")},
                     {}},
        TCommandCase{"HotRestart",
                     &TDeviceCommands::HotRestart,
                     {true},
                     TOutcome::Silent,
                     {{3, 2}},
                     {-1},
                     {kHot, QStringLiteral("info: Команда горячего перезапуска передана устройству.")},
                     {false}},
        TCommandCase{
            "HotRestartDeclined", &TDeviceCommands::HotRestart, {false}, TOutcome::Accepted, {}, {}, {kHot}, {}},
        TCommandCase{"Restart", &TDeviceCommands::Restart, {}, TOutcome::Silent, {{3, 4}}, {-1}, {}, {}},
        TCommandCase{"TimeSync",
                     &TDeviceCommands::TimeSync,
                     {},
                     TOutcome::Accepted,
                     {{3, 6}},
                     {5},
                     {QStringLiteral("info: Команда синхронизации времени отправлена устройству.")},
                     {}},
        TCommandCase{"EthalonAccepted",
                     &TDeviceCommands::SetEthalon,
                     {true},
                     TOutcome::Accepted,
                     {{3, 8}},
                     {5},
                     {kEthalon, QStringLiteral("info: Эталонные настройки приняты.")},
                     {}},
        TCommandCase{"EthalonRefused",
                     &TDeviceCommands::SetEthalon,
                     {true},
                     TOutcome::Refused,
                     {{3, 8}},
                     {5},
                     {kEthalon, kRefusedText,
                      QStringLiteral("error: Не удалось принять текущие настройки в качестве эталонных\r"
                                     "(операция не поддерживается с версии 3.0.2).")},
                     {}},
        TCommandCase{
            "EthalonDeclined", &TDeviceCommands::SetEthalon, {false}, TOutcome::Accepted, {}, {}, {kEthalon}, {}},
        TCommandCase{"ColdReset",
                     &TDeviceCommands::ColdReset,
                     {true, true},
                     TOutcome::Silent,
                     {{3, 9}},
                     {-1},
                     {kCold1, kCold2, QStringLiteral("info: Команда холодного перезапуска передана устройству.")},
                     {false}},
        TCommandCase{"ColdResetSecondNo",
                     &TDeviceCommands::ColdReset,
                     {true, false},
                     TOutcome::Accepted,
                     {},
                     {},
                     {kCold1, kCold2},
                     {}},
        TCommandCase{
            "ColdResetFirstNo", &TDeviceCommands::ColdReset, {false}, TOutcome::Accepted, {}, {}, {kCold1}, {}},
        TCommandCase{"ItvSetTimeAccepted",
                     &TDeviceCommands::ItvSetTime,
                     {},
                     TOutcome::Accepted,
                     {{3, 10}},
                     {5},
                     {QStringLiteral("info: Команда установки времени ИТВ отправлена устройству.")},
                     {}},
        TCommandCase{"ItvSetTimeRefused",
                     &TDeviceCommands::ItvSetTime,
                     {},
                     TOutcome::Refused,
                     {{3, 10}},
                     {5},
                     {QStringLiteral("error: Команда установки времени ИТВ отвергнута устройством.")},
                     {}},
        TCommandCase{"ToggleSimAccepted",
                     &TDeviceCommands::ToggleSim,
                     {},
                     TOutcome::Accepted,
                     {{3, 12}},
                     {5},
                     {QStringLiteral("info: Команда переключения SIM-карты отправлена устройству.")},
                     {false}},
        TCommandCase{"ToggleSimSilent",
                     &TDeviceCommands::ToggleSim,
                     {},
                     TOutcome::Silent,
                     {{3, 12}},
                     {5},
                     {QStringLiteral("error: Команда переключения SIM-карты отвергнута устройством.")},
                     {}},
        TCommandCase{"ClearAccepted",
                     &TDeviceCommands::ClearRegistrators,
                     {true},
                     TOutcome::Accepted,
                     {{1, 31}},
                     {5},
                     {kClear, QStringLiteral("info: Команда очистки регистраторов передана устройству.")},
                     {}},
        TCommandCase{
            "ClearRefused",
            &TDeviceCommands::ClearRegistrators,
            {true},
            TOutcome::Refused,
            {{1, 31}},
            {5},
            {kClear, kRefusedText, QStringLiteral("error: Команда очистки регистраторов отвергнута устройством.")},
            {}},
        TCommandCase{
            "ClearDeclined", &TDeviceCommands::ClearRegistrators, {false}, TOutcome::Accepted, {}, {}, {kClear}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two routines the commands share with their windows: true only for an
// answer that is no error answer, the error text shown otherwise.
TEST(CommandRoutines, OutcomeMessagesAndRequestBytes) {
    // Each routine's name, the function under test, the full bytes it must send and the lines it
    // shows when accepted.
    struct Routine {
        const char* name;
        bool (*run)(IControllerLink&, IMessageBoxes&);
        TBytes request;
        QStringList acceptedShown;
    } routines[] = {
        {"time sync",
         SyncDeviceTime,
         {3, 6, 1, 2, 3, 4},
         {QStringLiteral("info: Команда синхронизации времени отправлена устройству.")}},
        {"clear registrators", ClearRegistrators, {1, 31, 1, 2, 3, 4}, {}},
    };
    // Every routine runs against all three outcomes, each time with a fresh link and fresh boxes.
    for (const auto& routine : routines) {
        for (const TOutcome outcome : {TOutcome::Accepted, TOutcome::Refused, TOutcome::Silent}) {
            TFakeLink link;
            TScriptedMessageBoxes messages;
            link.answer = [&](const TBytes& request) -> std::optional<TBytes> {
                if (outcome == TOutcome::Accepted)
                    return Answer(request[0], request[1], {1});
                if (outcome == TOutcome::Refused)
                    return ErrorAnswer(request[1], 6);
                return std::nullopt;
            };
            // The routine returns true only for an ordinary answer; a refusal and silence both
            // give false.
            EXPECT_EQ(routine.run(link, messages), outcome == TOutcome::Accepted) << routine.name;
            // Accepted shows the routine's own lines (none for clearing registrators), refused
            // shows only the error text, and silence shows nothing.
            const QStringList expected = outcome == TOutcome::Accepted  ? routine.acceptedShown
                                         : outcome == TOutcome::Refused ? QStringList{kRefusedText}
                                                                        : QStringList{};
            EXPECT_EQ(messages.Lines(), expected) << routine.name << int(outcome);
            // The link records exactly one request per call, with the bytes listed in the table.
            EXPECT_EQ(link.requests, std::vector<TBytes>{routine.request}) << routine.name;
        }
    }
}

// A serial port fake whose flags choose whether it reaches the module, is open, opens on request
// and writes, and which collects the bytes written.
class TFakeSerial : public ISerialCommandPort {
public:
    bool reachesModule = true;
    bool open = false;
    bool opens = true;
    bool writes = true;
    QByteArray written;
    bool ReachesModule() override { return reachesModule; }
    bool IsOpen() override { return open; }
    // Open stores its own result as the new open state, so a port that will not open stays closed.
    bool Open() override { return open = opens; }
    bool Write(const QByteArray& bytes, QString& error) override {
        if (!writes) {
            error = QStringLiteral("Input/output error");
            return false;
        }
        written += bytes;
        return true;
    }
};

// A port that does not reach the module gets the refusal logged even when open; a closed port is
// opened first; a failed open or a failed write each log their own text and write nothing.
TEST(StartUserware, WritesTheAtCommandOnlyOnALineToTheModule) {
    struct Case {
        const char* name;
        bool reachesModule;
        bool open, opens, writes;
        QByteArray written;
        QString logged;
    } cases[] = {
        {"tcp or virtual port",
         false,
         true,
         true,
         true,
         {},
         QStringLiteral("Запуск клиентского ПО возможен только через COM-порт.")},
        {"serial, open", true, true, true, true, "AT^SJRA=a:/KW.jad\r",
         QStringLiteral("Команда запуска клиентского ПО отправлена устройству.")},
        {"serial, opened now", true, false, true, true, "AT^SJRA=a:/KW.jad\r",
         QStringLiteral("Команда запуска клиентского ПО отправлена устройству.")},
        {"serial, will not open",
         true,
         false,
         false,
         true,
         {},
         QStringLiteral("Не удалось проинициализировать COM-порт.")},
        {"serial, write fails", true, true, true, false, {}, QStringLiteral("Input/output error")},
    };
    // Each case builds new fakes, and the ready callback and ethalon routine are stubs.
    for (const auto& c : cases) {
        TFakeLink link;
        TScriptedMessageBoxes messages;
        TFakeSerial serial;
        serial.reachesModule = c.reachesModule;
        serial.open = c.open;
        serial.opens = c.opens;
        serial.writes = c.writes;
        TDeviceCommands commands(TDeviceCommandHost{link, messages, link.settings, [](bool) {}, [] { return false; }});
        // StartUserware reports through the link's log rather than through message boxes, and
        // sends nothing over the link.
        commands.StartUserware(serial);
        EXPECT_EQ(serial.written, c.written) << c.name;
        // The AT command with its carriage return is 18 bytes, and every case writes either all of
        // it or nothing.
        EXPECT_EQ(serial.written.size(), c.written.isEmpty() ? 0 : 18) << c.name;
        EXPECT_EQ(link.log, QStringList{c.logged}) << c.name;
        EXPECT_TRUE(link.requests.empty());
        EXPECT_TRUE(messages.Lines().isEmpty());
    }
}

}  // namespace
