/*
 * Checks that TLinkPacket's wire form is 272 bytes with fixed field offsets and little-endian
 * numbers, and that Parse inverts Serialize. It also checks that Parse refuses a record one byte
 * short or with a count above 256. The last test covers ControllerErrorText: empty for 0, and a
 * fallback text with the code as four hex digits.
 */
#include "core/LinkRecords.h"

#include <gtest/gtest.h>

TEST(LinkPacket, WireFormIsFixedAndLittleEndian) {
    static_assert(TLinkPacket::kWireSize == 272);
    TLinkPacket packet;
    packet.Kind = lpkReceived;
    packet.Route = 0x1AAA;
    packet.RequestNo = 0x82;
    packet.PacketNo = 1;
    packet.Last = 1;
    packet.Reserve = 0x01020304;
    packet.Count = 3;
    packet.Bytes[0] = 0x02;
    packet.Bytes[255] = 0x77;
    const auto wire = packet.Serialize();
    EXPECT_EQ(wire[1], 0);  // the bytes without a field stay 0
    EXPECT_EQ(wire[7], 0);
    // Route 0x1AAA is stored low byte first at offsets 2 and 3, and Reserve 0x01020304 starts with
    // 04 at offset 8; the data begins at 16, so Bytes[255] lands at 16 + 255 = 271, the last byte.
    EXPECT_EQ(wire[2], 0xAA);
    EXPECT_EQ(wire[3], 0x1A);
    EXPECT_EQ(wire[8], 0x04);
    EXPECT_EQ(wire[12], 3);
    EXPECT_EQ(wire[16], 0x02);
    EXPECT_EQ(wire[271], 0x77);

    const auto back = TLinkPacket::Parse(wire.data(), wire.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Route, 0x1AAA);
    EXPECT_EQ(back->Reserve, 0x01020304u);
    EXPECT_EQ(back->Bytes, packet.Bytes);
}

TEST(LinkPacket, ParseRefusesShortRecordsAndBadCounts) {
    TLinkPacket packet;
    auto wire = packet.Serialize();
    EXPECT_FALSE(TLinkPacket::Parse(wire.data(), 271));
    wire[12] = 0x01;
    // Bytes 12 and 13 hold the count low byte first, so 0x01 0x01 is 257, one more than the data
    // can hold; clearing byte 12 leaves 0x0100 = 256, the largest count accepted.
    wire[13] = 0x01;  // 257
    EXPECT_FALSE(TLinkPacket::Parse(wire.data(), wire.size()));
    wire[12] = 0;  // 256
    EXPECT_TRUE(TLinkPacket::Parse(wire.data(), wire.size()));
}

TEST(ControllerErrorText, FallbackText) {
    EXPECT_EQ(ControllerErrorText(0), QString());
    EXPECT_EQ(ControllerErrorText(0x2A), QStringLiteral("Контроллер вернул неизвестный код ошибки: 002A"));
    EXPECT_TRUE(ControllerErrorText(0xFFFF).endsWith(QStringLiteral("FFFF")));
}
