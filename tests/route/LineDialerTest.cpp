// The dial and hang-up procedures on a fake line and a fake clock: each send
// reaches a scripted modem, device or line owner that schedules its answer,
// so time limits are exact and cost nothing.
#include "../protocol/FakeLinkHost.h"

#include "route/DialReplies.h"
#include "route/LineDialer.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Bytes is a fixed buffer; only its first Count bytes were sent.
QByteArray SentBytes(const TLinkPacket& packet) {
    return QByteArray(reinterpret_cast<const char*>(packet.Bytes.data()), packet.Count);
}

TBytes Text(const QByteArray& text) { return TBytes(text.begin(), text.end()); }

// Records each attempt window and wait text the dialer shows; onAttempt lets a test act at the
// start of an attempt.
class TRecordingDialWindows : public IDialWindows {
public:
    void ShowAttemptWindow(int attempt, int count, int seconds) override {
        attempts.push_back({attempt, count, seconds});
        if (onAttempt)
            onAttempt(attempt);
    }
    void CloseAttemptWindow() override {}
    void ShowWaitWindow(const QString& text, bool) override { waitTexts << text; }
    void CloseWaitWindow() override {}

    struct TAttempt {
        int attempt, count, seconds;
    };
    std::vector<TAttempt> attempts;
    QStringList waitTexts;
    std::function<void(int)> onAttempt;
};

struct TDialerFixture {
    // Four attempts, DialTime 200000 ms (shown as 200 s) and ATTimeout 1000 ms; each transmit
    // records the fake clock's tick at the same index as host.sent and is passed to the scripted
    // peer.
    TDialerFixture() {
        chanels.SetDialer(&dialer);
        TModemSettings& modem = host.Modem();
        modem.Telefon = QStringLiteral("84951112233");
        modem.RingCount = 4;
        modem.DialTime = 200000;
        modem.ATTimeout = 1000;
        host.onTransmit = [this](const TLinkPacket& packet) {
            sendTicks.push_back(env.ticks);
            if (peer)
                peer(SentBytes(packet), packet);
        };
    }

    // A modem answering every command line with OK (echoed when echo is
    // on), every dial with the next of dialResults ("" for silence).
    void PlayModem(std::deque<QByteArray> dialResults, bool echo = false, QByteArray initAnswer = "OK") {
        // Mutable so the popped dial results stay popped between sends; an echo repeats the
        // command without its last byte before the answer.
        peer = [this, dialResults, echo, initAnswer](const QByteArray& bytes, const TLinkPacket&) mutable {
            const QByteArray echoed = echo ? bytes.left(bytes.size() - 1) : QByteArray();
            if (bytes.startsWith("ATD")) {
                const QByteArray result = dialResults.empty() ? QByteArray() : dialResults.front();
                if (!dialResults.empty())
                    dialResults.pop_front();
                // An empty result sends nothing, so the dialer waits out its DialTime.
                if (!result.isEmpty())
                    env.Arrive(300, Text(echoed + result));
            } else if (bytes.startsWith("ATH")) {
                env.Arrive(10, Text("\r\nOK\r\n"));
            } else if (bytes.startsWith("AT") && !initAnswer.isEmpty()) {
                env.Arrive(10, Text(echoed + "\r\n" + initAnswer + "\r\n"));
            }
        };
    }

    // Counts sent packets by their leading bytes, such as "ATD" for dials.
    int Sent(const QByteArray& prefix) const {
        return int(std::count_if(host.sent.begin(), host.sent.end(),
                                 [&](const TLinkPacket& p) { return SentBytes(p).startsWith(prefix); }));
    }

    TFakeLinkHost host;
    TFakeLinkEnvironment env{host};
    TChanelsObject chanels{host};
    // Shared with the dialer; the cancel test reads 1 inside an attempt and 0 after the dial.
    int waitDepth = 0;
    TRecordingDialWindows windows;
    // Declared last so every reference it takes is already built.
    TLineDialer dialer{chanels, host, env, waitDepth, windows};
    std::function<void(const QByteArray&, const TLinkPacket&)> peer;
    std::vector<uint32_t> sendTicks;
};

}  // namespace

// Four silent attempts: each dial follows the last by 1000 ms of pause plus 200000 ms of DialTime,
// and the dial ends one DialTime after the fourth.
TEST(ModemDial, ASilentModemCostsEachAttemptItsPauseAndItsDialTime) {
    TDialerFixture f;
    f.PlayModem({});
    f.dialer.Dial();
    EXPECT_EQ(f.host.Modem().ModemState, msIdle);
    ASSERT_EQ(f.Sent("ATD"), 4);
    std::vector<uint32_t> dials;
    for (size_t i = 0; i < f.host.sent.size(); ++i)
        if (SentBytes(f.host.sent[i]).startsWith("ATD"))
            dials.push_back(f.sendTicks[i]);
    // RingCount × (1 s + DialTime), give or take the steps' own milliseconds.
    for (size_t i = 1; i < dials.size(); ++i)
        EXPECT_NEAR(double(dials[i] - dials[i - 1]), 1000 + 200000, 3);
    EXPECT_NEAR(double(f.env.ticks - dials.back()), 200000, 3);
    EXPECT_EQ(f.windows.attempts.size(), 4u);
    // DialTime in milliseconds reaches the attempt window as seconds: 200000 gives 200.
    EXPECT_EQ(f.windows.attempts[1].seconds, 200);
}

// Each case gives the modem's answers to successive dials. Two BUSY use both attempts and log two
// lines; ERROR stops after one dial with a box; NO DIALTONE then CONNECT connects on the second
// dial; RING before CONNECT in one answer still connects.
TEST(ModemDial, DialResultsDecideTheAttempts) {
    struct TCase {
        const char* name;
        std::deque<QByteArray> results;
        uint8_t state;
        int dials;
        int boxes;
        int logLines;
    } const cases[] = {
        {"connect", {"\r\nCONNECT 9600\r\n"}, msConnected, 1, 0, 0},
        {"busy twice", {"\r\nBUSY\r\n", "\r\nBUSY\r\n"}, msIdle, 2, 0, 2},
        {"error ends the dial", {"\r\nERROR\r\n"}, msIdle, 1, 1, 1},
        {"no dialtone then connect", {"\r\nNO DIALTONE\r\n", "\r\nCONNECT\r\n"}, msConnected, 2, 0, 1},
        {"ring then connect", {"\r\nRING\r\n\r\nCONNECT\r\n"}, msConnected, 1, 0, 0},
        {"numeric code", {"1\r", "1\r"}, msIdle, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialerFixture f;
        // Two attempts of 5 s keep the silent cases short on the fake clock.
        f.host.Modem().RingCount = 2;
        f.host.Modem().DialTime = 5000;
        f.PlayModem(c.results);
        f.dialer.Dial();
        EXPECT_EQ(f.host.Modem().ModemState, c.state);
        EXPECT_EQ(f.Sent("ATD"), c.dials);
        EXPECT_EQ(f.env.errorBoxes.size(), c.boxes);
        EXPECT_EQ(f.host.logLines.size(), c.logLines);
    }
}

TEST(ModemDial, AnEchoingModemIsStillUnderstood) {
    TDialerFixture f;
    f.PlayModem({"\r\nCONNECT 9600\r\n"}, true);
    f.dialer.Dial();
    EXPECT_EQ(f.host.Modem().ModemState, msConnected);
}

// An init command answered with anything but OK, or not at all, ends the dial before any ATD.
// ERROR or RING gives a box and a log line; silence gives only a log line.
TEST(ModemDial, AnInitCommandMustBeAnsweredOk) {
    struct TCase {
        const char* name;
        QByteArray answer;  // "" for silence
        QStringList boxes;
        int logLines;
    } const cases[] = {
        // The box's failure is in the log too.
        {"error", "ERROR", {QStringLiteral("Модем выдал сообщение ERROR")}, 1},
        {"ring", "RING", {QStringLiteral("Модем выдал сообщение RING")}, 1},
        {"silence", "", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialerFixture f;
        f.PlayModem({"\r\nCONNECT\r\n"}, false, c.answer);
        // Start tick for timing the silent case: the hang-up's two 1000 ms guard waits, then five
        // ATTimeout of 1000 ms each.
        const uint32_t start = f.env.ticks;
        f.dialer.Dial();
        EXPECT_EQ(f.host.Modem().ModemState, msIdle);
        EXPECT_EQ(f.Sent("ATD"), 0);
        EXPECT_EQ(f.env.errorBoxes, c.boxes);
        EXPECT_EQ(f.host.logLines.size(), c.logLines);
        if (!c.boxes.isEmpty()) {
            EXPECT_TRUE(f.host.logLines.value(0).endsWith(QStringLiteral(": ") + c.boxes[0]));
        }
        if (c.answer.isEmpty()) {
            EXPECT_TRUE(f.host.logLines.value(0).endsWith(
                QStringLiteral(": Модем не ответил на команду AT&FE0&D2&KS0=0S37=6&W")));
            // The hang-up's two guard waits and its OK, then five ATTimeout.
            EXPECT_NEAR(double(f.env.ticks - start), 2000 + 5000, 20);
        }
    }
}

// Fifty milliseconds into the first attempt the host's abort is raised, as the window's cancel
// does. Only one ATD goes out, the wait depth is 1 inside the attempt and 0 after, and the dial
// clears the abort flag.
TEST(ModemDial, CancelEndsTheDialAndWaitsAreCounted) {
    TDialerFixture f;
    f.PlayModem({});
    int depthSeen = 0;
    f.windows.onAttempt = [&](int) {
        f.env.Schedule(50, [&] {
            depthSeen = f.waitDepth;
            f.host.SetAbort(true);  // the window's cancel
        });
    };
    f.dialer.Dial();
    EXPECT_EQ(f.host.Modem().ModemState, msIdle);
    EXPECT_EQ(f.Sent("ATD"), 1);
    EXPECT_EQ(depthSeen, 1);
    EXPECT_EQ(f.waitDepth, 0);
    EXPECT_FALSE(f.host.abort);
}

// Hang-up sends "+++" after at least 1000 ms of quiet and "ATH0" at least 1000 ms after that; the
// first packet has kind lpkHangUp and the wait window shows its text.
TEST(ModemHangUp, EscapeWithGuardTimesThenAth) {
    TDialerFixture f;
    f.PlayModem({});
    const uint32_t start = f.env.ticks;
    f.dialer.HangUp();
    ASSERT_EQ(f.host.sent.size(), 2u);
    EXPECT_EQ(SentBytes(f.host.sent[0]), QByteArray("+++"));
    EXPECT_EQ(SentBytes(f.host.sent[1]), QByteArray("ATH0\r\n"));
    EXPECT_EQ(f.host.sent[0].Kind, lpkHangUp);
    EXPECT_GE(f.sendTicks[0] - start, 1000u);
    EXPECT_GE(f.sendTicks[1] - f.sendTicks[0], 1000u);
    EXPECT_EQ(f.host.Modem().ModemState, msIdle);
    EXPECT_EQ(f.windows.waitTexts, QStringList{QStringLiteral("Модем положить трубку")});
}

// "NO CARRIER" arrives split over two packets; the watch joins them into one reply line, breaks
// the line and logs it once.
TEST(ModemLineWatch, AnyReplyLineWhileConnectedBreaksTheLine) {
    TDialerFixture f;
    f.host.Modem().ModemState = msConnected;
    TLinkPacket packet;
    for (const QByteArray& part : {QByteArray("\r\nNO CAR"), QByteArray("RIER\r\n")}) {
        packet.Count = int32_t(part.size());
        std::copy(part.begin(), part.end(), packet.Bytes.begin());
        f.dialer.CheckModemLine(packet);
    }
    EXPECT_EQ(f.host.Modem().ModemState, msLineBroken);
    ASSERT_EQ(f.host.logLines.size(), 1);
    EXPECT_TRUE(f.host.logLines[0].endsWith(QStringLiteral(": Модем выдал сообщение NO CARRIER")));
}

// ------------------------------------------------------------ choosing the way

// The line and the route's dial-out device choose the way of dialling: the
// dial's first packet tells which one ran.
TEST(LineDialer, TheLineAndTheRouteChooseTheWayOfDialling) {
    const QString telefon = QStringLiteral("84951112233");
    struct TCase {
        const char* name;
        TDialUp dialUp;
        uint16_t dgi;
        QByteArray firstSent;  // "" for nothing sent
    } const cases[] = {
        {"no telephone line", TDialUp::None, kNoDialOutDevice, {}},
        {"a modem on the line hangs up first", TDialUp::ModemOrDevice, kNoDialOutDevice, "+++"},
        {"the route's device on the line", TDialUp::ModemOrDevice, 0x12AA,
         SentBytes(DeviceDialPacket(0x12AA, telefon))},
        {"a COM-server port's device, whatever the route", TDialUp::DialOutDevice, kNoDialOutDevice,
         SentBytes(DeviceDialPacket(kNoDialOutDevice, telefon))},
        {"the far program's modem", TDialUp::FarProgram, kNoDialOutDevice,
         QByteArray("AT\r\n") + '\0' + "ATD84951112233\r\n"},
        {"the far program's device", TDialUp::FarProgram, 0x12AA, DeviceDigits(telefon)},
    };
    // One attempt of 100 ms and no peer: nothing answers, so only the first packet of each way is
    // compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialerFixture f;
        f.host.dialUp = c.dialUp;
        f.host.Modem().Dgi = c.dgi;
        f.host.Modem().RingCount = 1;
        f.host.Modem().DialTime = 100;
        f.dialer.Dial();
        // Without a telephone line the dial sends nothing at all.
        if (c.firstSent.isEmpty()) {
            EXPECT_TRUE(f.host.sent.empty());
            continue;
        }
        ASSERT_FALSE(f.host.sent.empty());
        EXPECT_EQ(SentBytes(f.host.sent[0]), c.firstSent);
    }
}

// ------------------------------------------------------------ the dial-out device

namespace {

// A device at 12AA: receipts each command unless told not to and answers a
// dial with the next codes of its script.
void PlayDevice(TDialerFixture& f, std::deque<QByteArray> replies, std::set<int> withheld = {}) {
    // Dgi 12AA sends the dial to the device; each command may be sent three times, 1000 ms apart,
    // awaiting its receipt.
    f.host.Modem().Dgi = 0x12AA;
    f.host.timeouts.ReceiptSends = 3;
    f.host.timeouts.ReceiptTimeout = 1000;
    // Numbers commands from 1 across calls; a command whose number is in withheld gets no answer
    // at all, so the dialer must resend it.
    auto commands = std::make_shared<int>(0);
    f.peer = [&f, replies, withheld, commands](const QByteArray& bytes, const TLinkPacket&) mutable {
        if (withheld.count(++*commands))
            return;
        // The receipt comes 5 ms after the command.
        f.env.Arrive(5, {0x06});
        // A non-dial command is answered with "w"; a dial, marked by its fourth byte, takes the
        // next script entry, or nothing when the script is spent.
        QByteArray codes = "w";
        if (bytes.size() > 4 && uint8_t(bytes[3]) == 0x71) {
            codes = replies.empty() ? QByteArray() : replies.front();
            if (!replies.empty())
                replies.pop_front();
        }
        // Each code comes in its own frame, 100 ms apart, the first at 110 ms.
        uint32_t at = 10;
        for (const char code : codes)
            f.env.Arrive(at += 100, {0x02, 0xAA, 0x21, uint8_t(code), 0x03});
    };
}

}  // namespace

// "a" is logged and the second attempt's "qu" connects; "w" then "x" log both and leave the line
// idle; a withheld first receipt costs one resend; three withheld sends use up ReceiptSends and
// end idle with no log.
TEST(DeviceDial, RepliesDecideTheAttempts) {
    struct TCase {
        const char* name;
        std::deque<QByteArray> replies;
        std::set<int> withheld;
        uint8_t state;
        int sends;
        int receipts;  // one per reply of the device
        QStringList logs;
    } const cases[] = {
        {"q then u", {"qu"}, {}, msConnected, 1, 2, {}},
        {"a then u", {"a", "qu"}, {}, msConnected, 2, 3, {QStringLiteral(": ЛУМС выдал сообщение \"авария линии\"")}},
        {"w then x",
         {"w", "x"},
         {},
         msIdle,
         2,
         2,
         {QStringLiteral(": ЛУМС выдал сообщение \"связь разорвана\""),
          QStringLiteral(": ЛУМС выдал сообщение \"модем занят\")")}},
        {"withheld receipt is sent again", {"qu"}, {1}, msConnected, 2, 2, {}},
        {"no receipt at all", {"qu"}, {1, 2, 3}, msIdle, 3, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialerFixture f;
        f.host.Modem().RingCount = 2;
        f.host.Modem().DialTime = 5000;
        PlayDevice(f, c.replies, c.withheld);
        f.chanels.Dial();
        EXPECT_EQ(f.host.Modem().ModemState, c.state);
        EXPECT_EQ(int(f.host.sent.size()), c.sends);
        QStringList logs;
        // Compares log lines from their ": " on, dropping the prefix before it.
        for (const QString& line : f.host.logLines)
            logs << line.mid(line.indexOf(QLatin1String(": ")));
        EXPECT_EQ(logs, c.logs);
        // One receipt per device frame answered: "qu" gives two, "a" plus "qu" three.
        EXPECT_EQ(f.host.ticketsSent, c.receipts);
    }
}

TEST(DeviceDial, TheFrameCarriesTheNumberAndNoReceiptsMeansOneSend) {
    TDialerFixture f;
    f.host.Modem().Telefon = QStringLiteral("1020");
    PlayDevice(f, {"qu"});
    // With ReceiptSends -1 the dial goes out once without awaiting a receipt.
    f.host.timeouts.ReceiptSends = -1;  // the COM-server line's policy
    f.host.dialUp = TDialUp::DialOutDevice;
    f.dialer.Dial();
    ASSERT_EQ(f.host.sent.size(), 1u);
    EXPECT_EQ(SentBytes(f.host.sent[0]), QByteArray::fromHex("0212AA71313A323A3003"));
    EXPECT_EQ(f.host.Modem().ModemState, msConnected);
}

TEST(DeviceHangUp, EndsOnTheDevicesW) {
    TDialerFixture f;
    PlayDevice(f, {});
    f.dialer.HangUp();
    ASSERT_EQ(f.host.sent.size(), 1u);
    EXPECT_EQ(SentBytes(f.host.sent[0]), QByteArray::fromHex("0212AA8003"));
    EXPECT_EQ(f.host.Modem().ModemReply, QString());
    // The device's "w" ends the hang-up well before a 1000 ms receipt timeout would, and its reply
    // is cleared.
    EXPECT_LT(f.env.ticks, 1000u + 500u);
}

// A failure frame while connected breaks the line, logs a text that depends on the way of
// dialling, and is receipted once.
TEST(DeviceLineWatch, AFailureCodeWhileConnectedBreaksTheLine) {
    struct TCase {
        TDialUp dialUp;
        QString log;
    } const cases[] = {
        {TDialUp::ModemOrDevice, QStringLiteral(": Модем ЛУМС разорвал соединение")},
        {TDialUp::DialOutDevice, QStringLiteral(": Модем разорвал соединение")},
    };
    for (const auto& c : cases) {
        TDialerFixture f;
        f.host.dialUp = c.dialUp;
        f.host.Modem().Dgi = 0x12AA;
        f.host.Modem().ModemState = msConnected;
        TLinkPacket packet;
        const TBytes frame = {0x02, 0xAA, 0x21, 'w', 0x03};
        packet.Count = 5;
        std::copy(frame.begin(), frame.end(), packet.Bytes.begin());
        f.dialer.CheckModemLine(packet);
        EXPECT_EQ(f.host.Modem().ModemState, msLineBroken);
        ASSERT_EQ(f.host.logLines.size(), 1);
        EXPECT_TRUE(f.host.logLines[0].endsWith(c.log));
        EXPECT_EQ(f.host.ticketsSent, 1);
    }
}

// ------------------------------------------------------------ the virtual port

TEST(VirtualPortDial, OnlyTheCurrentSerialConnectsAndAHangUpEndsOnItsEvent) {
    TDialerFixture f;
    f.host.dialUp = TDialUp::FarProgram;
    f.host.Modem().RingCount = 1;
    f.host.Modem().DialTime = 3000;
    // With the dial serial at the largest int, the dial's packet still carries serial 100.
    f.chanels.DialSerial = 2147483647;
    std::vector<uint32_t> reserves;
    // Answers the dial with a kind-10 packet bearing the previous serial, which leaves the state
    // dialling, then with the current serial, which connects.
    f.peer = [&](const QByteArray&, const TLinkPacket& packet) {
        reserves.push_back(packet.Reserve);
        TLinkPacket stale;
        stale.Kind = 10;
        stale.Reserve = packet.Reserve - 1;
        TLinkPacket current = stale;
        current.Reserve = packet.Reserve;
        f.env.Schedule(10, [&f, stale] { f.host.DeliverPacket(stale); });
        f.env.Schedule(20, [&f] { EXPECT_EQ(f.host.Modem().ModemState, msDialling); });
        f.env.Schedule(30, [&f, current] { f.host.DeliverPacket(current); });
    };
    f.dialer.Dial();
    EXPECT_EQ(f.host.Modem().ModemState, msConnected);
    ASSERT_EQ(reserves, std::vector<uint32_t>{100});
    EXPECT_EQ(SentBytes(f.host.sent[0]), QByteArray("AT\r\n") + '\0' + "ATD84951112233\r\n");
    EXPECT_EQ(f.host.sent[0].Kind, lpkDial);

    // The line drops: the watch reports it.
    TLinkPacket dropped;
    // A kind-17 packet reaching the watch while connected breaks the line.
    dropped.Kind = 17;
    f.dialer.CheckModemLine(dropped);
    EXPECT_EQ(f.host.Modem().ModemState, msLineBroken);

    f.host.Modem().ModemState = msConnected;
    // The hang-up reuses the dial's serial and ends when a kind-18 packet arrives 50 ms later.
    f.peer = [&](const QByteArray&, const TLinkPacket& packet) {
        EXPECT_EQ(packet.Kind, lpkHangUp);
        EXPECT_EQ(packet.Reserve, 100u);  // the dial's serial, not advanced
        TLinkPacket done;
        done.Kind = 18;
        f.env.Schedule(50, [&f, done] { f.host.DeliverPacket(done); });
    };
    f.dialer.HangUp();
    EXPECT_EQ(f.host.Modem().ModemState, msIdle);
}
