// The exchange and its sending side: request frames, packet splitting,
// request numbers, receipts, repetitions, time-outs, abort and refusals.
#include "ProtocolFixture.h"

#include <stdexcept>

namespace {

using Exchange = ProtocolFixture;

// Only the first Count bytes of Bytes belong to the frame.
TBytes FrameOf(const TLinkPacket& packet) { return TBytes(packet.Bytes.begin(), packet.Bytes.begin() + packet.Count); }

TEST_F(Exchange, SendsTheWorkedRequestFrameAndCollectsTheAnswer) {
    // The fixture's default exchange: data 01 02 03 to station 0x1AAA, with receipts on and a
    // one-packet answer from the scripted controller.
    const TDataReceiv answer = Run();

    ASSERT_EQ(host.sent.size(), 1u);
    const TLinkPacket& packet = host.sent[0];
    // The header is 0x02, route 0x1AAA high byte first, request 0x82, code 0x81 (packet 1 and
    // last), then 0x80 for NetId 0 (NetId 127 gives 0xFF below). Then come the packed data, the
    // check low byte first, and 0x03, 13 bytes in all.
    EXPECT_EQ(FrameOf(packet), (TBytes{0x02, 0x1A, 0xAA, 0x82, 0x81, 0x80, 0x81, 0x82, 0x83, 0x80, 0xBF, 0xD9, 0x03}));
    EXPECT_EQ(packet.Kind, lpkRequest);
    EXPECT_EQ(packet.Route, 0x1AAA);
    EXPECT_EQ(packet.RequestNo, 0x82);
    EXPECT_EQ(packet.PacketNo, 1);
    EXPECT_EQ(packet.Last, 1);
    EXPECT_EQ(packet.Reserve, 0u);
    EXPECT_EQ(packet.Count, 13);

    EXPECT_EQ(answer.Result, 3);
    EXPECT_EQ(answer.Data, (TBytes{0x00, 0x00, 0x00, 0x05}));
    // One status text for each phase, in order: sending, waiting for the receipt, receiving.
    EXPECT_EQ(host.statusTexts, (QStringList{"Передача данных", "Ожидание квитанции", "Прием данных"}));
    EXPECT_EQ(host.progress, (std::vector<int>{0, 50, 100}));  // one request packet, one answer packet
    // The abort flag is cleared exactly once in the exchange.
    EXPECT_EQ(host.abortClears, 1);
    EXPECT_EQ(host.ticketsSent, 1);
    EXPECT_TRUE(host.logLines.isEmpty());
    ExpectCleanEnd();
}

TEST_F(Exchange, SplitsTheRequestIntoPacketsOfMaxPacketData) {
    // 200 bytes at 26 per packet make seven full packets and one of 18 bytes. A packet that is not
    // last carries its number plus 6, from 0x07 up. The last carries 0x80 plus its number, so
    // packet 8 gets 0x88, and splitting 2 bytes by 1 gives 0x07 then 0x82.
    struct Case {
        int length;
        int maxPacketData;
        TBytes codes;
    } cases[] = {
        {200, 200, {0x81}},
        {200, 26, {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x88}},
        {216, 216, {0x81}},  // the largest packet fills all 256 frame bytes
        {2, 1, {0x07, 0x82}},
    };
    // With no receipts and no answer, each Run only sends and returns.
    WithoutReceipts();
    query.AnswerExpected = false;
    controller.answer.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes by " << c.maxPacketData);
        host.sent.clear();
        query.Data.resize(c.length);
        for (int i = 0; i < c.length; ++i)
            query.Data[i] = static_cast<uint8_t>(i * 37);
        // The limit belongs to the fixture's protocol object, so it stays until the next case sets
        // its own.
        ASSERT_TRUE(protocol.SetMaxPacketData(c.maxPacketData));
        Run();

        ASSERT_EQ(host.sent.size(), c.codes.size());
        TBytes carried;
        for (size_t i = 0; i < host.sent.size(); ++i) {
            const TLinkPacket& packet = host.sent[i];
            const bool last = i + 1 == host.sent.size();
            // Byte 4 is the packet code. The data lies between the six header bytes and the two
            // check bytes plus 0x03 at the end.
            EXPECT_EQ(packet.Bytes[4], c.codes[i]);
            EXPECT_EQ(packet.PacketNo, i + 1);
            EXPECT_EQ(packet.Last, last ? 1 : 0);
            EXPECT_EQ(packet.Bytes[packet.Count - 1], 0x03);
            TBytes data(packet.Bytes.begin() + 6, packet.Bytes.begin() + packet.Count - 3);
            int count = static_cast<int>(data.size());
            // Each packet must unpack on its own, and the pieces joined must give back the request
            // exactly.
            UnpackSevenBit(data.data(), count);
            carried.insert(carried.end(), data.begin(), data.begin() + count);
        }
        EXPECT_EQ(carried, query.Data);
        // With 216 data bytes the frame reaches Count 256, the full packet, and 216 is the largest
        // value SetMaxPacketData accepts.
        if (c.maxPacketData == 216) {
            EXPECT_EQ(host.sent[0].Count, 256);
        }
    }
}

TEST_F(Exchange, StationTypeFourChecksRequestsBySumButAnswersByCrc) {
    // The same request is sent to a station of type 10 and then to one of type 4.
    for (uint8_t typ : {uint8_t(10), uint8_t(4)}) {
        SCOPED_TRACE(int(typ));
        host.sent.clear();
        station.Typ = typ;
        const TDataReceiv answer = Run();

        ASSERT_EQ(host.sent.size(), 1u);
        const TLinkPacket& packet = host.sent[0];
        const int checked = packet.Count - 6;  // request number to the last data byte
        // Type 4 gets FrameSum over those bytes and type 10 gets FrameCrc. Either is written low
        // byte first, just before the 0x03.
        const uint16_t expected = typ == 4 ? FrameSum(&packet.Bytes[3], checked) : FrameCrc(&packet.Bytes[3], checked);
        EXPECT_EQ(packet.Bytes[packet.Count - 3], uint8_t(expected));
        EXPECT_EQ(packet.Bytes[packet.Count - 2], uint8_t(expected >> 8));
        EXPECT_EQ(answer.Result, 3);  // the controller's CRC answer is taken for both types
    }
}

TEST_F(Exchange, RequestNumbersCycleFrom0x81To0xFF) {
    WithoutReceipts();
    query.AnswerExpected = false;
    controller.answer.clear();
    std::vector<int> numbers;
    // 129 runs take the number from 0x82 up to 0xFF and across the wrap.
    for (int i = 0; i < 129; ++i) {
        Run();
        // Byte 3 of the frame and the packet's RequestNo must agree on every run.
        numbers.push_back(host.sent.back().Bytes[3]);
        EXPECT_EQ(host.sent.back().RequestNo, numbers.back());
    }
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.begin() + 5), (std::vector<int>{0x82, 0x83, 0x84, 0x85, 0x86}));
    // 0x82 + 125 is 0xFF. The number after it is 0x81, not 0x80, so the cycle holds 127 values.
    EXPECT_EQ(numbers[125], 0xFF);
    EXPECT_EQ(numbers[126], 0x81);
    EXPECT_EQ(numbers[127], 0x82);
}

TEST_F(Exchange, RepeatsAnUnreceiptedPacketThenTimesOut) {
    struct Case {
        int sends;
        double timeoutMs;
    } cases[] = {
        {3, 500}, {5, 5000}, {1, 25000},  // the virtual port as server: one long wait, no repetition
    };
    // The controller sends no receipts, and the handler set next replaces it, so every receipt
    // wait ends by time-out. sendTicks notes the fake clock at each send.
    controller.sendsReceipts = false;
    std::vector<uint32_t> sendTicks;
    host.onTransmit = [&](const TLinkPacket&) { sendTicks.push_back(env.ticks); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sends);
        host.sent.clear();
        sendTicks.clear();
        // ReceiptSends counts every send of the packet, the first included: 3 means one send and
        // two repetitions.
        host.timeouts.ReceiptSends = c.sends;
        host.timeouts.ReceiptTimeout = c.timeoutMs;
        const TDataReceiv answer = Run();

        ASSERT_EQ(host.sent.size(), size_t(c.sends));
        for (const TLinkPacket& packet : host.sent)
            EXPECT_EQ(FrameOf(packet), FrameOf(host.sent[0]));  // the same frame, same number
        // Each gap is the receipt time-out plus at most 2 ticks, since the fake clock moves 1 ms
        // per wait.
        for (size_t i = 1; i < sendTicks.size(); ++i) {
            EXPECT_GE(sendTicks[i] - sendTicks[i - 1], c.timeoutMs);
            EXPECT_LE(sendTicks[i] - sendTicks[i - 1], c.timeoutMs + 2);
        }
        // The last send also waits out its full time-out before the exchange gives up. With 3
        // sends of 500 ms, for example, the run takes 1500 to 1506 ms.
        EXPECT_GE(Elapsed(), c.sends * c.timeoutMs);
        EXPECT_LE(Elapsed(), c.sends * (c.timeoutMs + 2));
        EXPECT_EQ(answer.Result, 0);
        EXPECT_EQ(LastStatus(), "Вышло время ожидания квитанции (Станция Насосная 3");
        EXPECT_TRUE(host.logLines.isEmpty());
        ExpectCleanEnd();
    }
}

TEST_F(Exchange, AnswerWaitEndsAfterDataTimeoutRenewedByEachPacket) {
    // The data time-out starts at the receipt and starts again at each answer packet. The answer
    // stays incomplete here, so the run ends DataTimeout after the last thing heard.
    struct Case {
        const char* name;
        std::vector<TBytes> arriving;  // the first packets of a longer answer
        uint32_t silentFrom;           // ms after the receipt
    } cases[] = {
        {"no answer at all", {}, 0},
        {"one packet of two", {{0x11, 0x22}}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.statusTexts.clear();
        uint32_t receiptTick = 0;
        host.onTransmit = [&](const TLinkPacket& packet) {
            // The receipt arrives 5 ms after the send, on the tick noted here.
            receiptTick = env.ticks + 5;
            env.Arrive(5, {0x06});
            if (!c.arriving.empty()) {
                const uint16_t route = ReverseAddressDigits(packet.Route);
                // Packet 1 of two (0x07) comes silentFrom ms after the receipt and restarts the
                // time-out. Packet 2 never comes.
                env.Arrive(5 + c.silentFrom, AnswerFrame(route, packet.RequestNo, 0x07, c.arriving[0]));
            }
        };
        const TDataReceiv answer = Run();

        // Subtracting silentFrom measures from the last packet. With 3000 ms and the packet 20 ms
        // after the receipt, the run ends 3020 to 3022 ms after the receipt.
        const uint32_t waited = env.ticks - receiptTick - c.silentFrom;
        EXPECT_GE(waited, host.timeouts.DataTimeout);
        EXPECT_LE(waited, host.timeouts.DataTimeout + 2);
        EXPECT_EQ(answer.Result, 0);  // a partial answer is no answer
        EXPECT_EQ(LastStatus(), "Вышло время ожидания пакета (Станция Насосная 3");
        ExpectCleanEnd();
    }
}

TEST_F(Exchange, WithoutAnswerExpectedEndsOnDeliveryWithoutWaiting) {
    // With no answer awaited, the exchange ends once the receipt comes 5 ms after the send, and it
    // never reaches the receiving phase.
    query.AnswerExpected = false;
    controller.answer.clear();
    const TDataReceiv answer = Run();
    EXPECT_EQ(answer.Result, 0);
    EXPECT_LE(Elapsed(), controller.receiptDelayMs + 2);
    EXPECT_FALSE(host.statusTexts.contains("Прием данных"));
    ExpectCleanEnd();
}

TEST_F(Exchange, AbortEndsTheWaitAndLeavesResultAsItWas) {
    controller.answerBytes = [](uint16_t route, uint8_t requestNo) {
        return AnswerFrame(route, requestNo, 0x07, {0x11, 0x22});  // the second packet never comes
    };
    // Abort is raised at 200 ms, after packet 1 at 20 ms and long before the 3000 ms data
    // time-out.
    env.Schedule(200, [&] { host.abort = true; });
    const TDataReceiv answer = Run();
    // Abort keeps what arrived: Result counts the two bytes of packet 1. A time-out or termination
    // with a partial answer gives 0 instead.
    EXPECT_EQ(answer.Result, 2);
    EXPECT_LE(Elapsed(), 201u);
    ExpectCleanEnd();
}

TEST_F(Exchange, DoesNothingWhileAnotherExchangeRuns) {
    host.busy = true;
    // Data {0x09} and Result 7 serve as markers that a busy host must leave untouched.
    TDataReceiv answer{{0x09}, 7};
    protocol.Exchange(station, query, answer);
    EXPECT_EQ(answer.Result, 7);
    EXPECT_EQ(answer.Data, TBytes{0x09});
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(host.statusTexts.isEmpty());
    // The refused call does not clear the flag it found set.
    EXPECT_TRUE(host.busy);
}

TEST_F(Exchange, RefusesRequestsThatCannotBeFramed) {
    // A NetId up to 127 goes out. Above 127, or with empty data, nothing is sent: Result is -1,
    // Data is a single 0x00, and one line is logged.
    struct Case {
        uint8_t netId;
        TBytes data;
        const char* log;  // empty: the request goes out
    } cases[] = {
        {127, {0x01}, ""},
        {128, {0x01}, ": Сетевой номер станции 128 больше 127, запрос не передаётся"},
        {130, {0x01}, ": Сетевой номер станции 130 больше 127, запрос не передаётся"},  // would send STX
        {255, {0x01}, ": Сетевой номер станции 255 больше 127, запрос не передаётся"},
        {0, {}, ": Пустой запрос не передаётся"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.netId));
        host.sent.clear();
        host.logLines.clear();
        station.NetId = c.netId;
        query.Data = c.data;
        const TDataReceiv answer = Run();
        if (*c.log == 0) {
            ASSERT_EQ(host.sent.size(), 1u);
            // Byte 5 carries the net number with 0x80 added, so 127 shows as 0xFF.
            EXPECT_EQ(host.sent[0].Bytes[5], 0xFF);
            EXPECT_EQ(answer.Result, 3);
            continue;
        }
        EXPECT_TRUE(host.sent.empty());
        EXPECT_EQ(answer.Result, -1);
        EXPECT_EQ(answer.Data, TBytes{0x00});
        EXPECT_EQ(host.logLines, QStringList{Logged(c.log)});
        ExpectCleanEnd();
    }
}

TEST_F(Exchange, RefusedRequestUsesNoRequestNumber) {
    station.NetId = 200;
    Run();
    station.NetId = 1;
    Run();
    ASSERT_EQ(host.sent.size(), 1u);
    // The refused request took no number, so the first request that goes out still carries 0x82.
    EXPECT_EQ(host.sent[0].RequestNo, kFirstRequestNo);
}

TEST(MaxPacketData, AcceptsOnlyWhatFitsInAFrame) {
    TFakeLinkHost host;
    TFakeLinkEnvironment env(host);
    // A bare protocol object with no fixture settings, so its default limit of 26 is what the next
    // line sees.
    TSimpleProtocolObject protocol(host, env);
    EXPECT_EQ(protocol.MaxPacketData(), 26);
    struct Case {
        int value;
        bool accepted;
    } cases[] = {{0, false}, {-5, false}, {1, true}, {216, true}, {217, false}, {200, true}, {100000, false}};
    for (const Case& c : cases) {
        const int before = protocol.MaxPacketData();
        EXPECT_EQ(protocol.SetMaxPacketData(c.value), c.accepted) << c.value;
        EXPECT_EQ(protocol.MaxPacketData(), c.accepted ? c.value : before) << c.value;
    }
}

// The transport serves events while it sends: what arrives then must count.
TEST_F(Exchange, TakesReceiptsAndAnswersThatArriveDuringTheSend) {
    // ReceiptSends -1 turns receipts off, as in WithoutReceipts. Bytes delivered from the handler
    // reach the receiver while TransmitPacket is still running, and they must count: one send is
    // enough, and the run ends by 21 ms.
    struct Case {
        const char* name;
        bool receipts;
        bool receiptInside;
        bool answerInside;
    } cases[] = {
        {"receipt during the send", true, true, false},
        {"receipt and answer during the send", true, true, true},
        {"answer during the send, no receipts", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.sent.clear();
        host.timeouts.ReceiptSends = c.receipts ? 3 : -1;
        host.onTransmit = [&](const TLinkPacket& packet) {
            const TBytes answerBytes =
                AnswerFrame(ReverseAddressDigits(packet.Route), packet.RequestNo, 0x81, {0x00, 0x00, 0x05});
            if (c.receiptInside)
                host.Deliver({0x06});
            // When the answer is not delivered inside the send, it arrives 20 ms later instead.
            if (c.answerInside)
                host.Deliver(answerBytes);
            else
                env.Arrive(20, answerBytes);
        };
        const TDataReceiv answer = Run();
        EXPECT_EQ(answer.Result, 3);
        EXPECT_EQ(host.sent.size(), 1u);
        EXPECT_LE(Elapsed(), 21u);
        ExpectCleanEnd();
    }
}

TEST_F(Exchange, FailedSendEndsTheExchange) {
    // failingSend 1 fails the first send of a new packet and gives Result -1. With 2, the first
    // send goes unreceipted, is repeated after the 500 ms time-out, and that repetition fails,
    // giving 0. Either way one send error is logged.
    struct Case {
        const char* name;
        int failingSend;  // 1-based
        bool answerDuringFailedSend;
        int result;
    } cases[] = {
        {"new packet", 1, false, -1},
        {"repetition", 2, false, 0},
        {"new packet whose answer came while it failed", 1, true, -1},
        {"repetition whose answer came while it failed", 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.sent.clear();
        // sends is reset because the handler compares it with failingSend. TransmitPacket counts
        // the call before running the handler, so the first send sees 1.
        host.sends = 0;
        host.logLines.clear();
        host.transmitSucceeds = true;
        host.onTransmit = [&](const TLinkPacket& packet) {
            if (host.sends < c.failingSend)
                return;  // lost on the line: no receipt, so it is repeated
            host.transmitSucceeds = false;
            // A receipt and a complete answer delivered inside the failed send do not change the
            // result; the failure decides it.
            if (c.answerDuringFailedSend) {
                host.Deliver({0x06});
                host.Deliver(AnswerFrame(ReverseAddressDigits(packet.Route), packet.RequestNo, 0x81, {0x05, 0x06}));
            }
        };
        const TDataReceiv answer = Run();
        EXPECT_EQ(answer.Result, c.result);
        EXPECT_EQ(host.sent.size(), size_t(c.failingSend));
        EXPECT_EQ(host.logLines, QStringList{Logged(": Ошибка передачи данных в порт")});
        // Each lost send costs the 500 ms receipt time-out plus up to 2 ticks: nothing when the
        // first send fails, at most 503 ms when a repetition fails.
        EXPECT_LE(Elapsed(), (c.failingSend - 1) * 502u + 1);
        ExpectCleanEnd();
    }
}

TEST_F(Exchange, TerminationNeverPassesAPartialAnswerAsSuccess) {
    // Bytes and termination come in the same wait. The first of two packets gives 0, while a
    // complete one-packet answer keeps its 2 bytes.
    struct Case {
        const char* name;
        std::vector<TBytes> answer;
        int result;
    } cases[] = {
        {"first of two packets arrived", {{0x11, 0x22}, {0x33}}, 0},
        {"complete answer arrived", {{0x11, 0x22}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.terminating = false;
        controller.answerBytes = [&](uint16_t route, uint8_t requestNo) {
            // The program starts closing in the same wait that brings the bytes.
            env.Schedule(controller.answerDelayMs, [&] { env.terminating = true; });
            // 0x81 marks a one-packet answer, and 0x07 marks packet 1 of two.
            return AnswerFrame(route, requestNo, c.answer.size() == 1 ? 0x81 : 0x07, c.answer[0]);
        };
        const TDataReceiv answer = Run();
        EXPECT_EQ(answer.Result, c.result);
        ExpectCleanEnd();
    }
}

TEST_F(Exchange, FaultInsideTheWaitIsLoggedAndEndsTheExchange) {
    struct Case {
        const char* name;
        bool afterFirstAnswerPacket;
    } cases[] = {{"during the send", false}, {"after part of the answer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.logLines.clear();
        controller.answerBytes = [](uint16_t route, uint8_t requestNo) {
            return AnswerFrame(route, requestNo, 0x07, {0x11, 0x22});  // the first of two packets
        };
        // The exception is thrown either from inside TransmitPacket or from an action run by
        // WaitForEvents 100 ms after the send, when packet 1 of two has already come at 20 ms.
        host.onTransmit = [&](const TLinkPacket& packet) {
            if (!c.afterFirstAnswerPacket)
                throw std::runtime_error("порт закрыт");
            // This handler replaces the controller's, so it calls OnRequest itself to keep the
            // receipt and packet 1 coming.
            controller.OnRequest(packet);
            env.Schedule(100, [] { throw std::runtime_error("порт закрыт"); });
        };
        const TDataReceiv answer = Run();
        // The exception text is logged after a fixed prefix. Result is 0 even with part of the
        // answer in, and the exchange still ends clean.
        EXPECT_EQ(answer.Result, 0);
        EXPECT_EQ(host.logLines, QStringList{Logged(": Сбой обмена с контроллером: порт закрыт")});
        ExpectCleanEnd();
    }
}

}  // namespace
