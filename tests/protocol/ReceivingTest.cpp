// The receiving side: frame assembly across packets, receipts, repetitions,
// checks, packet order, one-byte error answers and the limits on what a
// peer can make the receiver hold.
#include "ProtocolFixture.h"
#include "TraceCapture.h"

namespace {

using Receiving = ProtocolFixture;

// The frame that the first test shows AnswerFrame builds for kAnswerRoute, request 0x82, packet
// code 0x81 and data {0x00, 0x00, 0x05}. CheckedFrame lays it out as 0x02, the route high byte
// first, the request number, the packet code, the packed data, the CRC low byte first, then 0x03.
const TBytes kWorkedAnswer{0x02, 0xAA, 0xA1, 0x82, 0x81, 0x80, 0x80, 0x85, 0x80, 0xE6, 0xC4, 0x03};

// Joins frames back to back in the given order, so one delivery can hand the receiver several
// frames and each can be checked on its own.
TBytes Concat(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The controller's whole answer comes as these bytes, in one block.
void AnswerWith(TScriptedController& controller, std::function<TBytes(uint16_t, uint8_t)> bytes) {
    // Once set, the scripted controller sends these bytes instead of frames built from its answer
    // list. The function gets the answer route (the request's route with its digits reversed) and
    // the request's number, so a frame can match or miss the awaited exchange on purpose.
    controller.answerBytes = std::move(bytes);
}

TEST_F(Receiving, TakesTheWorkedAnswerFrame) {
    EXPECT_EQ(AnswerFrame(kAnswerRoute, kFirstRequestNo, 0x81, {0x00, 0x00, 0x05}), kWorkedAnswer);
    AnswerWith(controller, [](uint16_t, uint8_t) { return kWorkedAnswer; });
    const TDataReceiv answer = Run();
    // Data holds one byte more than Result counts: a leading 0x00 ahead of the three answer bytes.
    // The single frame earns a single receipt.
    EXPECT_EQ(answer.Result, 3);
    EXPECT_EQ(answer.Data, (TBytes{0x00, 0x00, 0x00, 0x05}));
    EXPECT_EQ(host.ticketsSent, 1);
}

TEST_F(Receiving, AssemblesAFrameSplitAcrossPackets) {
    // Bytes between frames, an ETX outside a frame and a receipt byte inside
    // one are all left out of the frame; the trace counts the bytes dropped.
    TTraceCapture trace;
    controller.answer.clear();
    // This handler replaces the scripted controller's. The receipt comes at 5 ms, and the frame is
    // spread over deliveries at 10, 11, 30 and 31 ms, so assembly has to hold a half-built frame
    // across waits. Once the 0x06 inside it is taken out, the bytes from the 0x02 at 10 ms to the
    // 0x03 at 31 ms are exactly kWorkedAnswer.
    host.onTransmit = [&](const TLinkPacket&) {
        env.Arrive(5, {0x06});
        env.Arrive(10, {0x41, 0x03, 0x02, 0xAA});
        env.Arrive(11, {0xA1, 0x82, 0x81, 0x06, 0x80});
        env.Arrive(30, {0x80, 0x85, 0x80, 0xE6});
        env.Arrive(31, {0xC4, 0x03, 0x44});
    };
    const TDataReceiv answer = Run();
    EXPECT_EQ(answer.Result, 3);
    EXPECT_EQ(answer.Data, (TBytes{0x00, 0x00, 0x00, 0x05}));
    EXPECT_EQ(host.ticketsSent, 1);
    EXPECT_TRUE(host.logLines.isEmpty());
    EXPECT_TRUE(trace.Says("desk.protocol", "2 bytes outside a frame dropped"))
        << trace.Lines("desk.protocol").join('\n').toStdString();
}

TEST_F(Receiving, DropsRepeatedFramesAndIgnoresFramesOfOtherExchanges) {
    struct Case {
        const char* name;
        std::function<TBytes(uint16_t route, uint8_t requestNo)> unwanted;
        const char* trace;  // why the developer trace says it was dropped
    } cases[] = {
        {"repetition",
         [](uint16_t route, uint8_t no) {
             // Same request and the same code 0x07 as the packet already taken, so the frame must
             // be seen as that packet over again.
             return AnswerFrame(route, no, 0x07, {0x11, 0x22});
         },
         "a repetition"},
        {"other route", [](uint16_t, uint8_t no) { return AnswerFrame(0xAAA2, no, 0x08, {0x99}); },
         "frame dropped: route AA A2"},
        {"other request", [](uint16_t route, uint8_t no) { return AnswerFrame(route, no + 1, 0x08, {0x99}); },
         "is not the awaited route"},
        {"previous request", [](uint16_t route, uint8_t no) { return AnswerFrame(route, no - 1, 0x81, {0x99}); },
         "is not the awaited route"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTraceCapture trace;
        // The fixture lives through the whole loop, so counters are reset for each case while the
        // protocol keeps numbering its requests on. That is why the frames are built from the
        // route and number handed in.
        host.ticketsSent = 0;
        AnswerWith(controller, [&](uint16_t route, uint8_t no) {
            // An unwanted frame sits between packet 1 (0x07, not last) and packet 2 (0x82, last)
            // of the real answer. The result must still be the two real packets joined behind the
            // leading 0x00.
            return Concat({AnswerFrame(route, no, 0x07, {0x11, 0x22}), c.unwanted(route, no),
                           AnswerFrame(route, no, 0x82, {0x33})});
        });
        const TDataReceiv answer = Run();
        EXPECT_EQ(answer.Result, 3);
        EXPECT_EQ(answer.Data, (TBytes{0x00, 0x11, 0x22, 0x33}));
        EXPECT_EQ(host.ticketsSent, 3);  // every frame gets its receipt
        EXPECT_TRUE(host.logLines.isEmpty());
        EXPECT_TRUE(trace.Says("desk.protocol", c.trace)) << trace.Lines("desk.protocol").join('\n').toStdString();
    }
}

TEST_F(Receiving, StopsTheExchangeOnBadFrames) {
    struct Case {
        const char* name;
        std::function<TBytes(uint16_t route, uint8_t requestNo)> bad;
        bool ticketFails;
        const char* status;  // empty: none of its own
        const char* log;     // NN stands for the request number
        int tickets;         // 1: the good frame behind it in the block is dropped
    } cases[] = {
        {"CRC error",
         [](uint16_t route, uint8_t no) {
             TBytes frame = AnswerFrame(route, no, 0x81, {0x01, 0x02});
             // frame.size() - 3 is the CRC low byte, because CheckedFrame appends the low byte,
             // the high byte and then 0x03. Flipping one bit there spoils the check.
             frame[frame.size() - 3] ^= 0x01;
             return frame;
         },
         false, "Ошибка CRC", ": Ошибка CRC принятого пакета (макет NN, пакет 81)", 1},
        {"CRC error in a frame of another request",
         [](uint16_t route, uint8_t) {
             // A frame of request 0x90 with packet code 0x0A and its CRC high byte spoiled. The
             // log names that frame's own numbers, so a bad check ends the exchange even for a
             // frame of no awaited request.
             TBytes frame = AnswerFrame(route, 0x90, 0x0A, {0x01, 0x02});
             frame[frame.size() - 2] ^= 0x01;
             return frame;
         },
         false, "Ошибка CRC", ": Ошибка CRC принятого пакета (макет 90, пакет 0A)", 1},
        {"second packet first",
         [](uint16_t route, uint8_t no) {
             // Packet 2 and last arrives while packet 1 (0x07 or 0x81) is awaited. Both frames of
             // the block get a receipt, but the order break is logged and Result stays 0.
             return AnswerFrame(route, no, 0x82, {0x01, 0x02});
         },
         false, "", ": Нарушен порядок пакетов в ответе (макет NN, ожидается пакет 07 или 81, пришёл пакет 82)", 2},
        {"receipt not sendable",
         [](uint16_t route, uint8_t no) {
             // A correct frame. The fault comes from ticketSucceeds going false, so the exchange
             // ends on the first receipt it cannot send.
             return AnswerFrame(route, no, 0x81, {0x01, 0x02});
         },
         true, "", ": Не удалось отправить квитанцию.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.logLines.clear();
        host.statusTexts.clear();
        host.ticketsSent = 0;
        host.ticketSucceeds = !c.ticketFails;
        AnswerWith(controller, [&](uint16_t route, uint8_t no) {
            // Each bad frame is followed in the same block by a good one-packet answer, which must
            // not rescue the exchange.
            return Concat({c.bad(route, no), AnswerFrame(route, no, 0x81, {0x05, 0x06})});
        });
        const TDataReceiv answer = Run();
        // Request numbers advance from case to case, so the expected log text takes its number
        // from the packet actually sent.
        const uint8_t requestNo = host.sent.back().RequestNo;
        EXPECT_EQ(answer.Result, 0);
        EXPECT_EQ(host.logLines,
                  QStringList{Logged(QString(c.log).replace("NN", BytesToHexText(&requestNo, 1, QChar(0))))});
        if (*c.status) {
            EXPECT_EQ(LastStatus(), c.status);
        }
        EXPECT_EQ(host.ticketsSent, c.tickets);
        // The exchange ends in the wait that brings the block at answerDelayMs, with no time-out
        // wait after the fault.
        EXPECT_LE(Elapsed(), controller.answerDelayMs + 1);
        ExpectCleanEnd();
    }
}

TEST_F(Receiving, OneByteAnswersAreLinkErrors) {
    // With ErrorDialog on, 0xE1, 0xE5 and 0x3C show a box and give Result -1, while 0xE2 and 0xE8
    // give 0 without a box. With ErrorDialog off, every code is only logged and gives 0. A code
    // with no text of its own is logged as a dollar sign and two hex digits.
    struct Case {
        uint8_t code;
        bool errorDialog;
        const char* text;
        bool box;
        int result;
    } cases[] = {
        {0xE1, true, "Нехватает памяти для выполнения запроса", true, -1},
        {0xE1, false, "Нехватает памяти для выполнения запроса", false, 0},
        {0xE2, true, "Ошибка контрольной суммы запроса", false, 0},
        {0xE2, false, "Ошибка контрольной суммы запроса", false, 0},
        {0xE5, true, "Неверный номер пакета", true, -1},
        {0xE5, false, "Неверный номер пакета", false, 0},
        {0xE8, true, "Контроллер занят другим абонентом.", false, 0},
        {0xE8, false, "Контроллер занят другим абонентом.", false, 0},
        {0x3C, true, "Ошибка в канале $3C", true, -1},
        {0x0A, false, "Ошибка в канале $0A", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.code) << " dialog " << c.errorDialog);
        host.logLines.clear();
        env.errorBoxes.clear();
        host.selected.ErrorDialog = c.errorDialog;
        // One answer packet holding a single byte, which is taken as a link error instead of data.
        controller.answer = {{c.code}};
        const TDataReceiv answer = Run();
        EXPECT_EQ(answer.Result, c.result);
        EXPECT_EQ(host.logLines, QStringList{Logged(QStringLiteral(": ") + c.text)});
        EXPECT_EQ(env.errorBoxes, c.box ? QStringList{c.text} : QStringList{});
    }
}

TEST_F(Receiving, TwoByteAnswerIsNoError) {
    // The same 0xE1 followed by a second byte is ordinary two-byte data, and nothing is logged.
    controller.answer = {{0xE1, 0x02}};
    const TDataReceiv answer = Run();
    EXPECT_EQ(answer.Result, 2);
    EXPECT_TRUE(host.logLines.isEmpty());
}

TEST_F(Receiving, AbandonsAFrameAtIts256thByte) {
    struct Case {
        int packedData;  // the frame stores 6 more bytes
        bool abandoned;
    } cases[] = {{249, false}, {250, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packedData + 6);
        host.logLines.clear();
        // CheckedFrame does no packing, so these 0x85 bytes go on the line as they stand and the
        // frame length is exact. 249 bytes give a stored frame of 255 bytes; 250 give one of 256.
        const TBytes packed(c.packedData, 0x85);
        AnswerWith(controller, [&](uint16_t route, uint8_t no) {
            // A good two-byte answer follows the long frame. It decides Result only when the long
            // frame is abandoned.
            return Concat({CheckedFrame(route, no, 0x81, packed), AnswerFrame(route, no, 0x81, {0x05, 0x06})});
        });
        const TDataReceiv answer = Run();
        // For the kept frame, the expected Result is the length the 249 packed bytes unpack to. It
        // is worked out on a copy with the same routine.
        int unpacked = c.packedData;
        TBytes scratch = packed;
        UnpackSevenBit(scratch.data(), unpacked);
        if (c.abandoned) {
            EXPECT_EQ(host.logLines, QStringList{Logged("Размер пакета больше 255 байт!!!")});
            EXPECT_EQ(answer.Result, 2);  // the next frame is taken
        } else {
            EXPECT_TRUE(host.logLines.isEmpty());
            EXPECT_EQ(answer.Result, unpacked);
        }
    }
}

TEST_F(Receiving, PacketNumbersWrapAfter121AndProgressStaysInRange) {
    // 125 packets of two bytes each (index low byte, then high byte) are four more than the 121
    // packet numbers, so the numbering wraps once.
    std::vector<TBytes> chunks(125);
    for (size_t i = 0; i < chunks.size(); ++i)
        chunks[i] = {uint8_t(i), uint8_t(i >> 8)};
    controller.answer = chunks;
    query.SinglePacketAnswer = false;
    query.ExpectedSize = 0;  // the progress bar reckons with no answer packets at all
    const TDataReceiv answer = Run();

    // Index 120 is number 121 and not last (127). Index 121 wraps to number 1 and repeats the
    // first packet's 0x07. Index 124 is number 4 and last (0x84). A Result of 250, which is 125 ×
    // 2, shows the wrapped packets were taken as new ones.
    EXPECT_EQ(AnswerPacketCode(120, 125), 127);
    EXPECT_EQ(AnswerPacketCode(121, 125), 0x07);
    EXPECT_EQ(AnswerPacketCode(124, 125), 0x84);
    EXPECT_EQ(answer.Result, 250);
    // Chunk 124 starts at offset 2 × 124 of the answer; the + 1 steps over the leading byte of
    // Data.
    EXPECT_EQ(answer.Data[2 * 124 + 1], 124);
    EXPECT_EQ(host.statusTexts.count("Принят очередной пакет"), 124);
    ASSERT_FALSE(host.progress.empty());
    // With ExpectedSize 0 there is nothing to scale progress by, yet every percent must stay
    // within 0..100 and the last must be 100.
    for (int percent : host.progress) {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
    }
    EXPECT_EQ(host.progress.back(), 100);
}

TEST_F(Receiving, ReadsOnlyReceivedPacketsWithinTheirBounds) {
    // Received, second-received and receipt kinds are read, but request and dial kinds are not. A
    // Count above 256, zero or negative is refused too. A packet that is not read leaves no
    // answer, so Result is 0.
    struct Case {
        uint8_t kind;
        int count;  // -1 stands for the frame's own length
        bool taken;
    } cases[] = {
        {lpkReceived, -1, true}, {lpkReceived2, -1, true},  {lpkReceipt, -1, true},  {lpkRequest, -1, false},
        {lpkDial, -1, false},    {lpkReceived, 257, false}, {lpkReceived, 0, false}, {lpkReceived, -5, false},
    };
    controller.answer.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " count " << c.count);
        host.onTransmit = [&](const TLinkPacket& request) {
            env.Arrive(5, {0x06});
            const TBytes frame = AnswerFrame(kAnswerRoute, request.RequestNo, 0x81, {0x00, 0x00, 0x05});
            // Scheduled by hand instead of through Arrive, because Deliver would cut the bytes and
            // set a proper Count itself. The frame is captured by copy, since the handler's local
            // is gone when the action runs.
            env.Schedule(20, [&, frame] {
                TLinkPacket packet;
                packet.Kind = c.kind;
                std::copy(frame.begin(), frame.end(), packet.Bytes.begin());
                // 257 is one beyond the 256 bytes a packet carries, so the receiver must reject
                // that Count instead of reading past the buffer.
                packet.Count = c.count == -1 ? int(frame.size()) : c.count;
                host.DeliverPacket(packet);
            });
        };
        const TDataReceiv answer = Run();
        EXPECT_EQ(answer.Result, c.taken ? 3 : 0);
    }
}

TEST_F(Receiving, EndsAnAnswerThatGrowsPast1MiB) {
    // Answers are capped at 1 MiB. Exactly 1 << 20 bytes are taken. One byte more ends reception
    // with Result -1, Data of a single 0x00 and one log line.
    struct Case {
        int size;
        int result;
    } cases[] = {{1 << 20, 1 << 20}, {(1 << 20) + 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        host.logLines.clear();
        std::vector<TBytes> chunks;
        // Chunks are 200 bytes, and the last is shorter: 1 << 20 is 5242 full chunks plus 176
        // bytes. Each byte is its running offset cut to 8 bits, so the last byte is size - 1 cut
        // the same way.
        for (int done = 0; done < c.size; done += 200) {
            chunks.emplace_back(std::min(200, c.size - done));
            for (size_t i = 0; i < chunks.back().size(); ++i)
                chunks.back()[i] = uint8_t(done + i);
        }
        controller.answer = chunks;
        const TDataReceiv answer = Run();
        EXPECT_EQ(answer.Result, c.result);
        if (c.result < 0) {
            EXPECT_EQ(answer.Data, TBytes{0x00});
            EXPECT_EQ(host.logLines, QStringList{Logged(": Ответ контроллера больше 1048576 байт, приём прерван")});
        } else {
            // Again one leading byte comes before the data, so the last answer byte sits at index
            // size.
            EXPECT_EQ(answer.Data.size(), size_t(c.size) + 1);
            EXPECT_EQ(answer.Data[c.size], uint8_t(c.size - 1));
            EXPECT_TRUE(host.logLines.isEmpty());
        }
    }
}

TEST_F(Receiving, FramesAfterTheCompleteAnswerOnlyGetTheirReceipt) {
    // After a complete one-packet answer, a trailing frame that is short, fails its CRC or is out
    // of order still gets its receipt (two in all). It changes neither Result nor the log.
    struct Case {
        const char* name;
        TBytes answerData;
        std::function<TBytes(uint16_t route, uint8_t requestNo)> trailing;
        int result;
    } cases[] = {
        {"short frame",
         {0x05, 0x06},
         [](uint16_t, uint8_t no) {
             // Only STX, the bytes of kAnswerRoute, the request number and ETX, with no code, data
             // or check.
             return TBytes{0x02, 0xAA, 0xA1, no, 0x03};
         },
         2},
        {"CRC error",
         {0x05, 0x06},
         [](uint16_t route, uint8_t no) {
             TBytes frame = AnswerFrame(route, no, 0x81, {0x01});
             frame[frame.size() - 3] ^= 0x01;
             return frame;
         },
         2},
        {"out of order",
         {0x05, 0x06},
         [](uint16_t route, uint8_t no) { return AnswerFrame(route, no, 0x85, {0x01}); },
         2},
        {"short frame after a boxed error",
         {0xE1},
         [](uint16_t, uint8_t no) {
             // The same short frame after a one-byte 0xE1 answer. Result stays at the -1 of that
             // error, and the log keeps only that error's line.
             return TBytes{0x02, 0xAA, 0xA1, no, 0x03};
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ticketsSent = 0;
        host.logLines.clear();
        AnswerWith(controller, [&](uint16_t route, uint8_t no) {
            return Concat({AnswerFrame(route, no, 0x81, c.answerData), c.trailing(route, no)});
        });
        const TDataReceiv answer = Run();
        EXPECT_EQ(answer.Result, c.result);
        EXPECT_EQ(host.ticketsSent, 2);
        EXPECT_EQ(host.logLines.size(), c.result < 0 ? 1 : 0);  // only the error answer's own line
    }
}

}  // namespace
