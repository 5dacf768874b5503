/*
 * Tests the simulator's line layer piece by piece. The tokenizer cuts a byte stream into frame,
 * receipt and oversize tokens. Request frames are decoded and checked by station type. Answers are
 * split into numbered packets, and the assembler joins request packets back into one message.
 * Fault plans and scenarios are parsed from JSON and then consumed: each entry is used by ordinal
 * or leading bytes, up to its count.
 */
#include "FaultPlan.h"
#include "RequestAssembler.h"
#include "Scenario.h"
#include "SimFrames.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Parses spaced hex text into bytes; the literals in these tests are taken to be well formed.
TBytes Hex(const char* text) { return ParseHex(QString::fromLatin1(text)).value(); }

// Keeps only the content of Frame tokens and drops receipts and oversize tokens.
std::vector<TBytes> FramesOf(const std::vector<TLineToken>& tokens) {
    std::vector<TBytes> frames;
    for (const TLineToken& token : tokens)
        if (token.kind == TLineToken::Frame)
            frames.push_back(token.content);
    return frames;
}

// The stream has stray bytes before and between two frames. Splitting it into two feeds at every
// offset, including 0 and the full size, shows a partial frame carries over between Feed calls. It
// also shows stray bytes outside a frame never yield a frame, and frame content excludes STX and
// ETX.
TEST(FrameTokenizer, FrameCutAtEveryPointIsReassembled) {
    const TBytes stream = Hex("55 021AAA82818081828380BFD903 7E 021AAA8381808180F3C803");
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        TFrameTokenizer tokenizer;
        auto tokens = tokenizer.Feed(stream.data(), cut);
        const auto rest = tokenizer.Feed(stream.data() + cut, stream.size() - cut);
        tokens.insert(tokens.end(), rest.begin(), rest.end());
        const auto frames = FramesOf(tokens);
        ASSERT_EQ(frames.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(frames[0], Hex("1AAA82818081828380BFD9"));
        EXPECT_EQ(frames[1], Hex("1AAA8381808180F3C8"));
    }
}

// A receipt inside a frame becomes its own token with empty content, reported before the Frame
// token it interrupted. A second STX throws away what came before it.
TEST(FrameTokenizer, ControlBytes) {
    struct Case {
        const char* name;
        const char* stream;
        std::vector<TLineToken::Kind> kinds;
        std::vector<const char*> contents;
    } cases[] = {
        {"STX restarts a frame", "02 AA BB 02 CC DD 03", {TLineToken::Frame}, {"CCDD"}},
        {"ETX outside a frame is dropped", "03 AA 03", {}, {}},
        {"receipt inside a frame is reported, frame goes on",
         "02 AA 06 BB 03",
         {TLineToken::Receipt, TLineToken::Frame},
         {"", "AABB"}},
        {"online answer", "06 02 EE 39 03", {TLineToken::Receipt, TLineToken::Frame}, {"", "EE39"}},
    };
    for (const Case& c : cases) {
        TFrameTokenizer tokenizer;
        const TBytes stream = Hex(c.stream);
        const auto tokens = tokenizer.Feed(stream.data(), stream.size());
        // Asserting the token count first keeps the indexing below within both vectors.
        ASSERT_EQ(tokens.size(), c.kinds.size()) << c.name;
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].kind, c.kinds[i]) << c.name;
            EXPECT_EQ(tokens[i].content, Hex(c.contents[i])) << c.name;
        }
    }
}

// With 256 content bytes, the 256th ends the frame as an Oversize token holding the first 255. The
// ETX that follows then lies outside any frame and is dropped, so exactly one token results.
TEST(FrameTokenizer, TheTwoHundredFiftySixthByteAbandonsTheFrame) {
    TBytes stream(1 + 256, 0x80);
    stream[0] = line::kStx;
    stream.push_back(line::kEtx);
    TFrameTokenizer tokenizer;
    const auto tokens = tokenizer.Feed(stream.data(), stream.size());
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].kind, TLineToken::Oversize);
    EXPECT_EQ(tokens[0].content.size(), 255u);

    // On the same tokenizer, 255 content bytes still make a Frame. So 255 is the largest frame,
    // and the tokenizer recovers after an oversize one.
    TBytes longest(1 + 255, 0x80);
    longest[0] = line::kStx;
    longest.push_back(line::kEtx);
    const auto fits = tokenizer.Feed(longest.data(), longest.size());
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].kind, TLineToken::Frame);
}

// Decoding takes content without STX and ETX. A failed check still yields a frame, with checkOk
// false. The same bytes pass for type 10 but fail for the sum-checked type, so the check used
// depends on the station type.
TEST(RequestFrame, DecodedAndCheckedByStationType) {
    const TBytes crcFrame = Hex("1AAA82818081828380BFD9");
    auto frame = DecodeRequestFrame(crcFrame, 10);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->route, 0x1AAA);
    EXPECT_EQ(frame->requestNo, 0x82);
    EXPECT_EQ(frame->netIdByte, 0x80);
    EXPECT_EQ(frame->PacketNo(), 1);
    EXPECT_TRUE(frame->Last());
    EXPECT_EQ(frame->data, Hex("010203"));
    EXPECT_TRUE(frame->checkOk);
    // A station of type 4 expects the additive sum there instead.
    EXPECT_FALSE(DecodeRequestFrame(crcFrame, framing::kSumCheckedStationType)->checkOk);

    // A build and decode round trip for both check kinds. Code 0x07 decodes as packet 1, not last.
    // Flipping one bit of content byte 6 must break the check either way.
    for (uint8_t type : {uint8_t{10}, framing::kSumCheckedStationType}) {
        const TBytes built = BuildRequestFrame(0x1AAA, 0x90, 0x07, 0x85, Hex("00FF7F80"), type);
        const TBytes content(built.begin() + 1, built.end() - 1);
        frame = DecodeRequestFrame(content, type);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->checkOk) << int(type);
        EXPECT_FALSE(frame->Last());
        EXPECT_EQ(frame->PacketNo(), 1);
        EXPECT_EQ(frame->data, Hex("00FF7F80"));
        TBytes corrupt = content;
        corrupt[6] ^= 0x01;
        EXPECT_FALSE(DecodeRequestFrame(corrupt, type)->checkOk) << int(type);
    }
    // Content too short to hold a frame decodes to nothing at all, not a frame with a failed
    // check.
    EXPECT_FALSE(DecodeRequestFrame(Hex("1AAA828180BF"), 10));
}

// FrameAnswer returns whole frames, so index 4 counts the leading STX. A 250-byte message at 2
// bytes a packet gives 125 frames, numbered 1 to 121 and then 1 to 4 again. Only the last frame
// carries the last mark. An empty message still gives one frame.
TEST(AnswerFraming, MatchesTheWireExampleAndWrapsPacketNumbers) {
    // Station 0x1AAA answering 00 00 05 to request 0x82.
    EXPECT_EQ(FrameAnswer(Hex("000005"), 0xAAA1, 0x82, 200), std::vector<TBytes>{Hex("02AAA1828180808580E6C403")});

    TBytes message(125 * 2);
    const auto frames = FrameAnswer(message, 0xAAA1, 0x90, 2);
    ASSERT_EQ(frames.size(), 125u);
    const auto code = [&](size_t i) { return frames[i][4]; };
    EXPECT_EQ(code(0), 0x07);
    EXPECT_EQ(code(120), 0x7F);  // packet 121
    EXPECT_EQ(code(121), 0x07);  // then packet 1 again
    EXPECT_EQ(code(124), 0x84);  // the last is packet 4
    EXPECT_EQ(FrameAnswer({}, 0xAAA1, 0x90, 2).size(), 1u);
}

TEST(RequestAssembler, JoinsPacketsInOrderAndDropsRepetitions) {
    TRequestAssembler assembler;
    // Builds a type-10 frame, strips STX and ETX, and hands the assembler both the decoded frame
    // and the raw content.
    const auto take = [&](uint8_t requestNo, int packetNo, bool last, const TBytes& data) {
        const TBytes built =
            BuildRequestFrame(0x1AAA, requestNo, framing::PacketCode(packetNo, last), framing::NetIdByte(0), data, 10);
        const TBytes content(built.begin() + 1, built.end() - 1);
        return assembler.Take(*DecodeRequestFrame(content, 10), content);
    };
    using O = TRequestAssembler::Outcome;
    // Sending the same packet again is a Repetition and is not joined twice. The third packet,
    // marked last, completes the message 01 02 03.
    EXPECT_EQ(take(0x82, 1, false, {1}).outcome, O::Accepted);
    EXPECT_EQ(take(0x82, 1, false, {1}).outcome, O::Repetition);
    EXPECT_EQ(take(0x82, 2, false, {2}).outcome, O::Accepted);
    const auto done = take(0x82, 3, true, {3});
    EXPECT_EQ(done.outcome, O::Complete);
    EXPECT_EQ(done.message, Hex("010203"));

    // A new request number starts a new message. Beginning at packet 2, or skipping from 1 to 3,
    // is OutOfOrder.
    EXPECT_EQ(take(0x83, 2, true, {2}).outcome, O::OutOfOrder);  // the first packet is missing
    EXPECT_EQ(take(0x84, 1, false, {1}).outcome, O::Accepted);
    EXPECT_EQ(take(0x84, 3, true, {3}).outcome, O::OutOfOrder);

    // Packet numbers of a long request wrap after 121.
    for (int i = 0; i < 121; ++i)
        ASSERT_EQ(take(0x85, i + 1, false, {uint8_t(i)}).outcome, O::Accepted) << i;
    // After packet 121 the number wraps to 1 and is accepted. The wrapped request completes with
    // 121 + 2 = 123 bytes.
    EXPECT_EQ(take(0x85, 1, false, {121}).outcome, O::Accepted);
    const auto wrapped = take(0x85, 2, true, {122});
    ASSERT_EQ(wrapped.outcome, O::Complete);
    EXPECT_EQ(wrapped.message.size(), 123u);
}

// A parse failure is recorded as a test failure, and an empty plan is returned so the test runs
// on.
TFaultPlan Plan(const char* json) {
    QString error;
    auto plan = TFaultPlan::FromJson(QJsonDocument::fromJson(json).array(), error);
    EXPECT_TRUE(plan) << error.toStdString();
    return plan.value_or(TFaultPlan{});
}

// Receipt faults and answer faults are taken separately: the badCrc and duplicate entries never
// come back from TakeReceiptFaults. noReceipt hits only request 2, and only once. badCrc matches
// answers whose bytes begin with 01 02, so request 1's "01" misses and requests 2 and 3 use up its
// two times. A times of -1 lets duplicate hit every answer. Faults come back in plan order.
TEST(FaultPlan, HitsByOrdinalAndLeadingBytesAndIsUsedUp) {
    TFaultPlan plan = Plan(R"([
        {"fault": "noReceipt", "request": 2},
        {"fault": "badCrc", "match": "0102", "times": 2},
        {"fault": "duplicate", "times": -1}
    ])");
    EXPECT_TRUE(plan.TakeReceiptFaults(1, Hex("0102")).empty());
    EXPECT_EQ(plan.TakeReceiptFaults(2, Hex("01")).size(), 1u);
    EXPECT_TRUE(plan.TakeReceiptFaults(2, Hex("01")).empty());

    const auto kinds = [](const std::vector<TFault>& faults) {
        std::vector<TFaultKind> k;
        for (const TFault& f : faults)
            k.push_back(f.kind);
        return k;
    };
    using K = TFaultKind;
    EXPECT_EQ(kinds(plan.TakeAnswerFaults(1, Hex("01"))), (std::vector<K>{K::Duplicate}));
    EXPECT_EQ(kinds(plan.TakeAnswerFaults(2, Hex("010203"))), (std::vector<K>{K::BadCrc, K::Duplicate}));
    EXPECT_EQ(kinds(plan.TakeAnswerFaults(3, Hex("0102"))), (std::vector<K>{K::BadCrc, K::Duplicate}));
    EXPECT_EQ(kinds(plan.TakeAnswerFaults(4, Hex("0102"))), (std::vector<K>{K::Duplicate}));
}

// Refused: an unknown fault name, a linkError code the plan does not take, a match that is not
// hex, and junk bytes with an odd digit count. Each refusal fills in the error text.
TEST(FaultPlan, RefusesWhatItCannotDo) {
    for (const char* json : {R"([{"fault": "explode"}])", R"([{"fault": "linkError", "code": "E3"}])",
                             R"([{"fault": "badCrc", "match": "0G"}])", R"([{"fault": "junk", "bytes": "123"}])"}) {
        QString error;
        EXPECT_FALSE(TFaultPlan::FromJson(QJsonDocument::fromJson(json).array(), error)) << json;
        EXPECT_FALSE(error.isEmpty());
    }
}

// Answers are tried in order by the leading bytes of the request. 01 02 03 takes the first. 05 00
// takes the restart entry, which has no message but 300 ms of restart silence. 07 falls to the
// empty match, which matches anything.
TEST(Scenario, ScriptedAnswersAndFallback) {
    QString error;
    const auto scenario = TScenario::FromJson(R"({
        "station": {"address": "12AA", "netId": 5, "type": 4},
        "link": {"packetData": 26, "receipts": false},
        "answers": [
            {"match": "0102", "answer": "01 02 00"},
            {"match": "05", "restartMs": 300},
            {"match": "", "answer": "99"}
        ]
    })",
                                              error);
    ASSERT_TRUE(scenario) << error.toStdString();
    EXPECT_EQ(scenario->station.address, 0x12AA);
    EXPECT_EQ(scenario->station.netId, 5);
    EXPECT_EQ(scenario->station.type, 4);
    EXPECT_EQ(scenario->link.packetData, 26);
    EXPECT_FALSE(scenario->link.receipts);

    TScriptedController controller(*scenario);
    EXPECT_EQ(controller.HandleRequest(Hex("010203")).message, Hex("010200"));
    const TSimAnswer restart = controller.HandleRequest(Hex("0500"));
    EXPECT_FALSE(restart.message);
    EXPECT_EQ(restart.restartSilenceMs, 300);
    EXPECT_EQ(controller.HandleRequest(Hex("07")).message, Hex("99"));

    // With no matching entry, "echo" or no default at all sends the request back, "silent" sends
    // nothing, and a hex default is sent as given.
    for (const char* fallback : {R"({"defaultAnswer": "echo"})", "{}"})
        EXPECT_EQ(TScriptedController(*TScenario::FromJson(fallback, error)).HandleRequest(Hex("0A0B")).message,
                  Hex("0A0B"));
    EXPECT_FALSE(TScriptedController(*TScenario::FromJson(R"({"defaultAnswer": "silent"})", error))
                     .HandleRequest(Hex("0A"))
                     .message);
    EXPECT_EQ(
        TScriptedController(*TScenario::FromJson(R"({"defaultAnswer": "E8"})", error)).HandleRequest(Hex("0A")).message,
        Hex("E8"));

    // Each is refused: a document that is not an object, an address of two hex digits, packetData
    // 217, an unknown default, a match with an odd digit count, and a negative skip or times.
    for (const char* bad :
         {"[1]", R"({"station": {"address": "1A"}})", R"({"link": {"packetData": 217}})",
          R"({"defaultAnswer": "maybe"})", R"({"answers": [{"match": "0", "answer": "01"}]})",
          R"({"answers": [{"match": "01", "skip": -1}]})", R"({"answers": [{"match": "01", "times": -2}]})"})
        EXPECT_FALSE(TScenario::FromJson(bad, error)) << bad;
}

}  // namespace

// An entry with skip lets that many matching requests fall through before it answers, and times
// limits its uses, after which later entries take over. Here 07 02 falls through to silence,
// answers once, then falls through again. 05 00 is answered by the first entry twice, then by the
// second.
TEST(Scenario, SkipAndTimesMakeSequences) {
    QString error;
    const auto scenario = TScenario::FromJson(R"({
        "answers": [
            {"match": "0702", "skip": 1, "times": 1, "answer": "FF0203"},
            {"match": "0500", "times": 2, "answer": "0500 01"},
            {"match": "0500", "answer": "0500 02"}
        ],
        "defaultAnswer": "silent"
    })",
                                              error);
    ASSERT_TRUE(scenario) << error.toStdString();
    TScriptedController controller(*scenario);
    std::vector<std::optional<TBytes>> days;
    for (int i = 0; i < 3; ++i)
        days.push_back(controller.HandleRequest(Hex("0702 00000000")).message);
    EXPECT_EQ(days, (std::vector<std::optional<TBytes>>{std::nullopt, Hex("FF0203"), std::nullopt}))
        << "only the second 7/2 is refused; the others fall through";
    std::vector<std::optional<TBytes>> inputs;
    for (int i = 0; i < 3; ++i)
        inputs.push_back(controller.HandleRequest(Hex("0500 00000000")).message);
    EXPECT_EQ(inputs, (std::vector<std::optional<TBytes>>{Hex("050001"), Hex("050001"), Hex("050002")}));
}
