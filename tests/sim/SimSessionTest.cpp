/*
 * Drives a simulator session with whole request frames built by the test and checks the output
 * plan it returns. The plan covers receipts, framed answers, link-error answers and refusals, and
 * the delays, closes and noise that faults add to the writes. Start must run before any Feed. Each
 * Start replaces the scenario, controller and session, so no fault state carries over to the next
 * run. The controller answers per the scenario, and with none given it sends back each joined
 * request.
 */
#include "SimSession.h"

#include <gtest/gtest.h>

namespace {

TBytes Hex(const char* text) { return ParseHex(QString::fromLatin1(text)).value(); }

// Route requests carry to the station, and the route its answers carry back in these tests.
constexpr uint16_t kAddress = 0x1AAA;
constexpr uint16_t kAnswerRoute = 0xAAA1;
// A single receipt byte, as the session writes it for an accepted packet.
const TBytes kReceipt{line::kReceipt};

TBytes Joined(const std::vector<TBytes>& parts) {
    TBytes all;
    for (const TBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TBytes Written(const TOutPlan& plan) {
    TBytes all;
    for (const TOutStep& step : plan)
        all.insert(all.end(), step.bytes.begin(), step.bytes.end());
    return all;
}

// A session over an echoing scripted controller, fed whole request frames.
class SimSessionTest : public ::testing::Test {
protected:
    // If the scenario does not parse, the assertion returns only from Start and leaves the
    // previous objects in place. Otherwise the scenario is stored first, and the controller and
    // session are built from that stored copy.
    void Start(const char* scenarioJson) {
        QString error;
        auto parsed = TScenario::FromJson(scenarioJson, error);
        ASSERT_TRUE(parsed) << error.toStdString();
        scenario_ = std::move(*parsed);
        controller_ = std::make_unique<TScriptedController>(scenario_);
        session_ =
            std::make_unique<TSimSession>(scenario_.station, scenario_.link, *controller_, scenario_.faults, log_);
    }

    // The request frames the program sends for one message.
    std::vector<TBytes> RequestFrames(uint8_t requestNo, const TBytes& message, int packetData = 26,
                                      uint16_t route = kAddress, uint8_t netIdByte = framing::NetIdByte(0)) {
        // Splits the message into packetData-sized chunks, so 60 bytes at 26 give 26, 26 and 8.
        // The chunk reaching the end is marked last, and numbers advance through NextPacketNo so
        // they wrap as the station expects. Frames are built for the scenario's station type, so
        // their check suits it. An empty message gives no frames.
        std::vector<TBytes> frames;
        int packetNo = 1;
        for (size_t at = 0; at < message.size(); at += packetData) {
            const size_t take = std::min<size_t>(packetData, message.size() - at);
            const bool last = at + take == message.size();
            frames.push_back(BuildRequestFrame(route, requestNo, framing::PacketCode(packetNo, last), netIdByte,
                                               TBytes(message.begin() + at, message.begin() + at + take),
                                               scenario_.station.type));
            packetNo = framing::NextPacketNo(packetNo);
        }
        return frames;
    }

    TOutPlan Feed(const TBytes& bytes, qint64 nowMs = 0) { return session_->Receive(bytes, nowMs); }
    // Joins the written bytes of every frame's plan and ignores step delays.
    TBytes FeedAll(const std::vector<TBytes>& frames) {
        TBytes out;
        for (const TBytes& frame : frames) {
            const TBytes written = Written(Feed(frame));
            out.insert(out.end(), written.begin(), written.end());
        }
        return out;
    }

    TSimLog log_;
    TScenario scenario_;
    std::unique_ptr<TScriptedController> controller_;
    std::unique_ptr<TSimSession> session_;
};

// The request is cut at 26 bytes a packet, but the answer at the link's 20. Each packet is
// receipted, a repeated one too. The last packet's receipt precedes the whole answer, and the
// repetition does not count as a second request.
TEST_F(SimSessionTest, ReceiptsEveryPacketThenAnswersTheWholeRequest) {
    Start(R"({"link": {"packetData": 20}})");
    TBytes message(60);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(0xF0 - i);
    const auto frames = RequestFrames(0x82, message);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Written(Feed(frames[0])), kReceipt);
    EXPECT_EQ(Written(Feed(frames[0])), kReceipt);  // a repetition: receipted again, not joined twice
    EXPECT_EQ(Written(Feed(frames[1])), kReceipt);
    TBytes expected = kReceipt;
    const TBytes answer = Joined(FrameAnswer(message, kAnswerRoute, 0x82, 20));
    expected.insert(expected.end(), answer.begin(), answer.end());
    EXPECT_EQ(Written(Feed(frames[2])), expected);
    EXPECT_EQ(session_->RequestsStarted(), 1);
}

TEST_F(SimSessionTest, WithoutReceiptsOnlyTheAnswerGoesBack) {
    Start(R"({"link": {"receipts": false}})");
    EXPECT_EQ(FeedAll(RequestFrames(0x90, Hex("0102"))), Joined(FrameAnswer(Hex("0102"), kAnswerRoute, 0x90, 200)));
}

// All cases share one session. Frames for another route or NetId, a request number below 0x81, and
// a packet code that is no packet all get no output at all, not even a receipt. A bad check byte
// gets no receipt but an E2 answer. A first packet numbered 2 is receipted and then answered with
// E5.
TEST_F(SimSessionTest, FramesTheStationMustNotTakeOrCannotUse) {
    Start("{}");
    struct Case {
        const char* name;
        TBytes frame;
        TBytes answer;
    } cases[] = {
        {"another route", RequestFrames(0x82, Hex("01"), 26, 0x2AAA).front(), {}},
        {"another NetId", RequestFrames(0x82, Hex("01"), 26, kAddress, 0x81).front(), {}},
        {"request number below 0x81", RequestFrames(0x80, Hex("01")).front(), {}},
        {"packet code that is none", BuildRequestFrame(kAddress, 0x82, 0x80, 0x80, Hex("01"), 10), {}},
        {"bad check: checksum error",
         [&] {
             TBytes f = RequestFrames(0x83, Hex("01")).front();
             f[f.size() - 3] ^= 0x01;
             return f;
         }(),
         Joined(FrameAnswer({0xE2}, kAnswerRoute, 0x83, 200))},
        {"a second packet first: packet number error", BuildRequestFrame(kAddress, 0x84, 0x82, 0x80, Hex("01"), 10),
         [] {
             TBytes a = kReceipt;
             const TBytes e = Joined(FrameAnswer({0xE5}, kAnswerRoute, 0x84, 200));
             a.insert(a.end(), e.begin(), e.end());
             return a;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(Feed(c.frame)), c.answer) << c.name;
}

// Frames built for type 4 carry the additive sum, and the session checks them that way.
TEST_F(SimSessionTest, TypeFourStationsCheckTheSum) {
    Start(R"({"station": {"type": 4}, "link": {"receipts": false}})");
    EXPECT_EQ(FeedAll(RequestFrames(0x82, Hex("0A0B"))), Joined(FrameAnswer(Hex("0A0B"), kAnswerRoute, 0x82, 200)));
}

// Request 1's receipt is left out, so its answer comes alone. Its repetition is then receipted
// without a second answer. Request 2's receipt is the first step of the plan, delayed by 700 ms.
TEST_F(SimSessionTest, ReceiptFaults) {
    Start(R"({"faults": [{"fault": "noReceipt", "request": 1},
                         {"fault": "lateReceipt", "request": 2, "delayMs": 700}],
              "answers": [{"match": "", "answer": "00"}]})");
    const auto first = RequestFrames(0x82, Hex("01"));
    const TBytes answer1 = Joined(FrameAnswer(Hex("00"), kAnswerRoute, 0x82, 200));
    EXPECT_EQ(Written(Feed(first[0])), answer1);   // receipt left out
    EXPECT_EQ(Written(Feed(first[0])), kReceipt);  // the repetition gets it
    const TOutPlan late = Feed(RequestFrames(0x83, Hex("01"))[0]);
    ASSERT_FALSE(late.empty());
    EXPECT_EQ(late.front().bytes, kReceipt);
    EXPECT_EQ(late.front().delayMs, 700);
}

// With 3 bytes a packet, the 5-byte message makes two request frames and two answer frames (3 +
// 2). Each expected list shows what one fault does to those two frames. The long answer of 375
// bytes becomes 125 frames whose packet numbers wrap.
TEST_F(SimSessionTest, AnswerFaults) {
    const TBytes message = Hex("0102030405");
    const auto frames = [&](uint16_t route, uint8_t requestNo, const TBytes& m = Hex("0102030405")) {
        return FrameAnswer(m, route, requestNo, 3);
    };
    const std::vector<TBytes> good = frames(kAnswerRoute, 0x82);
    ASSERT_EQ(good.size(), 2u);
    TBytes badCrc = good[1];
    badCrc[badCrc.size() - 3] ^= 0x01;
    TBytes longAnswer(125 * 3);
    for (size_t i = 0; i < longAnswer.size(); ++i)
        longAnswer[i] = static_cast<uint8_t>(i);

    struct Case {
        const char* fault;
        std::vector<TBytes> expected;
    } cases[] = {
        {R"({"fault": "badCrc", "packet": 2})", {good[0], badCrc}},
        {R"({"fault": "outOfOrder"})", {good[1], good[0]}},
        {R"({"fault": "duplicate"})", {good[0], good[0], good[1], good[1]}},
        {R"({"fault": "wrongRoute"})", {frames(0x9999, 0x82)[0], good[0], good[1]}},
        {R"({"fault": "wrongRequestNo", "replace": true})", frames(kAnswerRoute, 0x83)},
        {R"({"fault": "junk", "bytes": "7E"})", {Hex("7E"), good[0], Hex("7E"), good[1]}},
        {R"({"fault": "shortFrame"})", {Hex("02AAA182818003"), good[0], good[1]}},
        {R"({"fault": "linkError", "code": "E8"})", frames(kAnswerRoute, 0x82, {0xE8})},
        {R"({"fault": "longAnswer"})", frames(kAnswerRoute, 0x82, longAnswer)},
        {R"({"fault": "silence"})", {}},
    };
    for (const Case& c : cases) {
        // Builds the scenario text by putting the one fault into the faults array. Each case gets
        // a fresh session.
        Start((std::string(R"({"link": {"packetData": 3, "receipts": false}, "faults": [)") + c.fault + "]}").c_str());
        EXPECT_EQ(FeedAll(RequestFrames(0x82, message)), Joined(c.expected)) << c.fault;
    }
}

// dribble writes one byte a step, 3 ms apart, and delayAnswer adds its 50 ms to the first step: 50
// + 3 = 53.
TEST_F(SimSessionTest, AnswerFaultsThatShapeTheWrites) {
    const TBytes frame = FrameAnswer(Hex("0102"), kAnswerRoute, 0x82, 200).front();
    Start(
        R"({"link": {"receipts": false}, "faults": [{"fault": "dribble", "gapMs": 3}, {"fault": "delayAnswer", "delayMs": 50}]})");
    const TOutPlan dribbled = Feed(RequestFrames(0x82, Hex("0102")).front());
    ASSERT_EQ(dribbled.size(), frame.size());
    EXPECT_EQ(dribbled[0].delayMs, 53);
    EXPECT_EQ(dribbled[1].delayMs, 3);
    EXPECT_EQ(Written(dribbled), frame);

    // closeMidAnswer writes the first half of the frame in one step, then closes.
    Start(R"({"link": {"receipts": false}, "faults": [{"fault": "closeMidAnswer"}]})");
    const TOutPlan cut = Feed(RequestFrames(0x82, Hex("0102")).front());
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(cut[0].closeAfter);
    EXPECT_EQ(cut[0].bytes, TBytes(frame.begin(), frame.begin() + frame.size() / 2));

    // garbage writes no frame bytes. It asks for 5000000 noise bytes in one step that closes and
    // then refuses the line.
    Start(R"({"link": {"receipts": false}, "faults": [{"fault": "garbage", "size": 5000000, "refuse": true}]})");
    const TOutPlan noise = Feed(RequestFrames(0x82, Hex("0102")).front());
    ASSERT_EQ(noise.size(), 1u);
    EXPECT_TRUE(noise[0].bytes.empty());
    EXPECT_EQ(noise[0].noise, 5000000);
    EXPECT_TRUE(noise[0].closeAfter);
    EXPECT_TRUE(noise[0].refuseAfter);

    // The first write exceeds STX + 255 content bytes + ETX = 257, so a tokenizer abandons it. The
    // real frame follows.
    Start(R"({"link": {"receipts": false}, "faults": [{"fault": "oversizeFrame"}]})");
    const TOutPlan oversize = Feed(RequestFrames(0x82, Hex("0102")).front());
    ASSERT_EQ(oversize.size(), 2u);
    EXPECT_GT(oversize[0].bytes.size(), 257u);
    EXPECT_EQ(oversize[1].bytes, frame);
}

// The garbage fault's noise must reach the program's receive path as a
// real line gone mad would: frame bytes and receipts everywhere, and never
// the device-online marker, whose answer would pause the program on purpose.
TEST(SimNoise, HoldsFrameBytesButNeverTheOnlineMarker) {
    // Across 4 MiB of noise, STX, ETX and the receipt byte each appear over 4000 times, while the
    // online tag and marker never appear. A fresh TNoise starts with the same bytes.
    TNoise noise;
    const TBytes bytes = noise.Next(4 << 20);
    for (const uint8_t frameByte : {line::kStx, line::kEtx, line::kReceipt})
        EXPECT_GT(std::count(bytes.begin(), bytes.end(), frameByte), 4000) << int(frameByte);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), line::kOnlineTag), 0);
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), line::kOnlineMarker.begin(), line::kOnlineMarker.end()),
              bytes.end());
    EXPECT_EQ(TNoise().Next(64), TBytes(bytes.begin(), bytes.begin() + 64));  // the same in every run
}

// The answer goes out at once, and the online marker is planned 2000 ms later, at 3000. A request
// at 2500, inside that silence, gets nothing, while one at 3001 is answered.
TEST_F(SimSessionTest, RestartStaysSilentThenSendsTheOnlineMarker) {
    Start(R"({"link": {"receipts": false}, "answers": [{"match": "07", "answer": "0700", "restartMs": 2000}]})");
    const TOutPlan plan = Feed(RequestFrames(0x82, Hex("0701")).front(), 1000);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].bytes, FrameAnswer(Hex("0700"), kAnswerRoute, 0x82, 200).front());
    EXPECT_EQ(plan[1].bytes, TBytes(line::kOnlineMarker.begin(), line::kOnlineMarker.end()));
    EXPECT_EQ(plan[1].delayMs, 2000);
    EXPECT_TRUE(Feed(RequestFrames(0x83, Hex("01")).front(), 2500).empty());
    EXPECT_FALSE(Feed(RequestFrames(0x84, Hex("01")).front(), 3001).empty());
}

}  // namespace
