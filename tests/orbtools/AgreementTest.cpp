// Where the helper library and the link say the same thing: the library's
// packet routines against the link's own codec, on the link's worked frame,
// on every route word and on random records.
#include "FrameCodec.h"
#include "OrbTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

TPacketRec RecordOf(std::initializer_list<uint8_t> bytes) {
    TPacketRec packet{};
    packet.Len = static_cast<int32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), packet.Data);
    return packet;
}

TEST(LinkAgreement, TheLinksWorkedFrame) {
    // STX, route 1A AA, then the packed data 01 02 03 after three header bytes, check, ETX.
    const TPacketRec frame = RecordOf({0x02, 0x1A, 0xAA, 0x82, 0x81, 0x80, 0x81, 0x82, 0x83, 0x80, 0xBF, 0xD9, 0x03});
    EXPECT_EQ(Calc16Crc(&frame, 3, 7), FrameCrc(frame.Data + 3, 7));
    EXPECT_EQ(Calc16Crc(&frame, 3, 7), frame.Data[10] | frame.Data[11] << 8);
    EXPECT_EQ(CalcSum2Crc(&frame, 3, 7), FrameSum(frame.Data + 3, 7));
    EXPECT_EQ(GetAbonentFromTxPacket(&frame), ReverseAddressDigits(0x1AAA));
}

TEST(LinkAgreement, MirrRouteIsTheLinksDigitReversalOnEveryWord) {
    for (uint32_t word = 0; word <= 0xFFFF; ++word)
        ASSERT_EQ(MirrRoute(static_cast<uint16_t>(word)), ReverseAddressDigits(static_cast<uint16_t>(word))) << word;
}

TEST(LinkAgreement, PackingAndUnpackingAreTheLinks) {
    std::mt19937 random(12);
    for (int round = 0; round < 2000; ++round) {
        TPacketRec packet{};
        packet.Len = static_cast<int32_t>(random() % 224);
        for (uint8_t& b : packet.Data)
            b = static_cast<uint8_t>(random());
        uint8_t link[256];
        std::memcpy(link, packet.Data, sizeof link);
        int count = packet.Len;
        PackSevenBit(link, count);
        ASSERT_TRUE(PackPacket(&packet));
        ASSERT_EQ(packet.Len, count);
        ASSERT_EQ(std::memcmp(packet.Data, link, sizeof link), 0);

        // Unpacking any bytes at all, also those no packer makes.
        for (uint8_t& b : packet.Data)
            b = static_cast<uint8_t>(random());
        packet.Len = static_cast<int32_t>(random() % 257);
        std::memcpy(link, packet.Data, sizeof link);
        count = packet.Len;
        UnpackSevenBit(link, count);
        ASSERT_TRUE(UnPackPacket(&packet));
        ASSERT_EQ(packet.Len, count);
        ASSERT_EQ(std::memcmp(packet.Data, link, sizeof link), 0);
    }
}

TEST(LinkAgreement, AByteSentWithoutBit7FollowsTheLinksRule) {
    // 0x05 with its marker bit clear: no packer makes it. The link inverts
    // bit 7 of such a byte (0x85); merely clearing it would give 0x05.
    TPacketRec packet = RecordOf({0x05, 0x80});
    ASSERT_TRUE(UnPackPacket(&packet));
    ASSERT_EQ(packet.Len, 1);
    EXPECT_EQ(packet.Data[0], 0x85);
}

}  // namespace
