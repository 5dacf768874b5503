// The simulator's modem and dial-out device on a made-up clock, with a
// controller behind them that echoes what reaches it.
#include "DialoutFront.h"
#include "ModemFront.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Joins the bytes of every step of a plan in order and drops each step's other fields, so these
// tests check only what is written, not when.
QByteArray Written(const TOutPlan& plan) {
    QByteArray out;
    for (const TOutStep& step : plan)
        out.append(reinterpret_cast<const char*>(step.bytes.data()), qsizetype(step.bytes.size()));
    return out;
}

// Copies the text byte for byte into TBytes.
TBytes B(const QByteArray& text) { return TBytes(text.begin(), text.end()); }

// Builds a modem from a JSON script, which must parse. Bytes the modem hands to the controller
// pile up in reached, and the controller answers with an empty plan, so every written byte comes
// from the modem itself. Each reset call is counted in resets.
struct TModemFixture {
    explicit TModemFixture(const char* script = "{}") {
        QString error;
        modem.emplace(
            *TModemScript::FromJson(QJsonDocument::fromJson(script).object(), error),
            [this](const TBytes& bytes, qint64) {
                reached.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
                return TOutPlan{};
            },
            [this] { ++resets; }, log);
    }
    QByteArray Send(const QByteArray& bytes, qint64 at) { return Written(modem->Receive(B(bytes), at)); }
    QByteArray Tick(qint64 at) { return Written(modem->Tick(at)); }

    TSimLog log;
    // Held in an optional so it can be built in the constructor body, where the lambdas can
    // capture this and log already exists.
    std::optional<TModemFront> modem;
    QByteArray reached;
    int resets = 0;
};

}  // namespace

// Echo and word results are on by default. "ATE0V0" is still echoed, since the change applies
// after its own line, and then answers "0\r". "AT&F" turns echo and word results back on, but its
// own line is not echoed. A line not starting with AT is echoed and gets no result.
TEST(SimModem, EchoesAnswersPerLineAndSwitchesToNumericResults) {
    TModemFixture f;
    EXPECT_EQ(f.Send("AT\r", 0), QByteArray("AT\r\r\nOK\r\n"));
    EXPECT_EQ(f.Send("ATE0V0\r", 10), QByteArray("ATE0V0\r0\r"));
    EXPECT_EQ(f.Send("ATQ0&W\r", 20), QByteArray("0\r"));
    EXPECT_EQ(f.Send("ATJ\r", 30), QByteArray("4\r"));
    EXPECT_EQ(f.Send("AT&F\r", 40), QByteArray("\r\nOK\r\n"));
    EXPECT_EQ(f.Send("+++ATH0\r", 50), QByteArray("+++ATH0\r\r\nOK\r\n"));
    EXPECT_EQ(f.Send("hello\r", 60), QByteArray("hello\r"));
}

// Each dial takes the next script entries, and nothing comes out before resultDelayMs has passed:
// the dial at 0 shows BUSY only at tick 100. The second dial gets RING and CONNECT 9600 in one
// tick, goes online, and by then the reset callback has run once.
TEST(SimModem, DialResultsFollowTheScript) {
    TModemFixture f(R"({"echo": false, "resultDelayMs": 100,
                        "results": ["BUSY", "RING", "CONNECT 9600", "silence"]})");
    EXPECT_EQ(f.Send("ATD123\r", 0), QByteArray());
    EXPECT_EQ(f.Tick(99), QByteArray());
    EXPECT_EQ(f.Tick(100), QByteArray("\r\nBUSY\r\n"));
    f.Send("ATD123\r", 200);
    EXPECT_EQ(f.Tick(400), QByteArray("\r\nRING\r\n\r\nCONNECT 9600\r\n"));
    EXPECT_EQ(f.modem->Mode(), TModemFront::TMode::Online);
    EXPECT_EQ(f.resets, 1);
    // On line everything goes to the controller, AT lines included.
    f.Send("AT\r\x02\x03", 500);
    EXPECT_EQ(f.reached, QByteArray("AT\r\x02\x03"));
}

// Pluses 400 ms after data are passed on as data. Pluses followed by data 100 ms later are also
// passed on. Only pluses with silence before them and 1000 ms of silence after them (6000 to 7000)
// bring OK and command mode.
TEST(SimModem, TheEscapeNeedsGuardSilenceOnBothSides) {
    TModemFixture f(R"({"echo": false, "resultDelayMs": 0})");
    f.Send("ATD1\r", 0);
    f.Tick(0);
    // Too soon after data: the pluses are data.
    f.Send("x", 100);
    f.Send("+++", 500);
    EXPECT_EQ(f.Tick(2000), QByteArray());
    EXPECT_EQ(f.reached, QByteArray("x+++"));
    // Data right after the pluses: they were data too.
    f.Send("+++", 4000);
    f.Send("y", 4100);
    EXPECT_EQ(f.reached, QByteArray("x++++++y"));
    // Guarded on both sides: the modem takes commands.
    f.Send("+++", 6000);
    EXPECT_EQ(f.Tick(6999), QByteArray());
    EXPECT_EQ(f.Tick(7000), QByteArray("\r\nOK\r\n"));
    EXPECT_EQ(f.Send("ATH0\r", 7100), QByteArray("\r\nOK\r\n"));
    EXPECT_EQ(f.modem->Mode(), TModemFront::TMode::Command);
}

// Dropping the line while online writes NO CARRIER and returns to command mode. The "silence"
// entry then leaves the next dial in Dialling until any new input ends it and is answered.
TEST(SimModem, ALineDropSaysNoCarrierAndInputEndsAnOpenDial) {
    TModemFixture f(R"({"echo": false, "resultDelayMs": 0, "results": ["CONNECT", "silence"]})");
    f.Send("ATD1\r", 0);
    f.Tick(0);
    EXPECT_EQ(Written(f.modem->DropLine(10)), QByteArray("\r\nNO CARRIER\r\n"));
    EXPECT_EQ(f.modem->Mode(), TModemFront::TMode::Command);
    f.Send("ATD1\r", 20);
    EXPECT_EQ(f.modem->Mode(), TModemFront::TMode::Dialling);
    EXPECT_EQ(f.Send("AT\r", 5000), QByteArray("\r\nOK\r\n"));
}

// A command line this long is refused as a whole with ERROR rather than run in part.
TEST(SimModem, AnOverlongLineIsAnError) {
    TModemFixture f(R"({"echo": false})");
    EXPECT_EQ(f.Send("AT" + QByteArray(400, 'E') + "\r", 0), QByteArray("\r\nERROR\r\n"));
}

// Parsing fails on a result word the script does not know, and the error text is filled in.
TEST(SimModem, UnknownScriptResultsAreRefused) {
    QString error;
    EXPECT_FALSE(TModemScript::FromJson(QJsonDocument::fromJson(R"({"results": ["HELLO"]})").object(), error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// Builds a dial-out device with route 0x12AA. Bytes passed on to the controller pile up in
// reached, and the reset callback does nothing.
struct TDeviceFixture {
    explicit TDeviceFixture(TDialoutScript script) {
        device.emplace(
            0x12AA, std::move(script),
            [this](const TBytes& bytes, qint64) {
                reached.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
                return TOutPlan{};
            },
            [] {}, log);
    }
    TSimLog log;
    std::optional<TDialoutFront> device;
    QByteArray reached;
};

}  // namespace

// Each dial command is receipted at once and answered after replyDelayMs. The second command's
// receipt is withheld, and it gets no answer even 980 ms later. The third command is answered at
// 1020, after which the device is Connected. Bare receipts are taken by the device, while a frame
// for another route and the receipt after it reach the controller unchanged. Dropping the line
// writes a frame and ends Connected.
TEST(SimDialout, ReceiptsRepliesAndPassesOnOnceConnected) {
    TDialoutScript script;
    script.replies = {"a", "qu"};
    script.withheldReceipts = {2};
    script.replyDelayMs = 10;
    TDeviceFixture f(script);
    const QByteArray dial = QByteArray::fromHex("0212AA71313A323A3003");
    EXPECT_EQ(Written(f.device->Receive(B(dial), 0)), QByteArray::fromHex("06"));
    EXPECT_EQ(Written(f.device->Tick(10)), QByteArray::fromHex("02AA216103"));
    // The second command's receipt is withheld, and it is not answered.
    EXPECT_EQ(Written(f.device->Receive(B(dial), 20)), QByteArray());
    EXPECT_EQ(Written(f.device->Tick(1000)), QByteArray());
    f.device->Receive(B(dial), 1000);
    EXPECT_EQ(Written(f.device->Tick(1020)), QByteArray::fromHex("02AA21710302AA217503"));
    EXPECT_TRUE(f.device->Connected());
    // Receipts of its replies are the device's, frames for others go on.
    f.device->Receive(B(QByteArray::fromHex("060606")), 1030);
    EXPECT_EQ(f.reached, QByteArray());
    f.device->Receive(B(QByteArray::fromHex("02 1A AA 81 01 03 06")), 1040);
    EXPECT_EQ(f.reached, QByteArray::fromHex("021AAA81010306"));
    EXPECT_EQ(Written(f.device->DropLine(1050)), QByteArray::fromHex("02AA217703"));
    EXPECT_FALSE(f.device->Connected());
}

// A hang-up command gets its receipt at once and its reply frame 5 ms later, at replyDelayMs.
TEST(SimDialout, AHangUpIsAnsweredWithW) {
    TDialoutScript script;
    script.replyDelayMs = 5;
    TDeviceFixture f(script);
    EXPECT_EQ(Written(f.device->Receive(B(QByteArray::fromHex("0212AA8003")), 0)), QByteArray::fromHex("06"));
    EXPECT_EQ(Written(f.device->Tick(5)), QByteArray::fromHex("02AA217703"));
}
