/*
 * Tests the frame codec's seven-bit packing, its checks, route-digit reversal and text helpers
 * against worked values. It also checks the table-driven Crc16 against BitwiseCrc16 at every
 * length and start offset.
 */
#include "BitwiseCrc16.h"
#include "FrameCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// PackSevenBit works in place and sets count to the packed length. The buffer is grown to
// PackedLength(count) + 1 first, then cut to that count.
Bytes Pack(Bytes data) {
    int count = static_cast<int>(data.size());
    data.resize(PackedLength(count) + 1);
    PackSevenBit(data.data(), count);
    data.resize(count);
    return data;
}

Bytes Unpack(Bytes data) {
    int count = static_cast<int>(data.size());
    UnpackSevenBit(data.data(), count);
    data.resize(count);
    return data;
}

Bytes Ascii(const char* text) { return Bytes(text, text + std::strlen(text)); }

// Each group of up to seven bytes keeps their low seven bits with bit 7 set and is followed by a
// marker byte 0x80 holding their top bits, the first byte's in bit 6. For {0x00, 0x80, 0xFF}, the
// second and third bytes set bits 5 and 4, giving 0x80 | 0x30 = 0xB0.
TEST(SevenBitPacking, WorkedExamples) {
    struct Case {
        Bytes data;
        Bytes packed;
    } cases[] = {
        {{0x00, 0x80, 0xFF}, {0x80, 0x80, 0xFF, 0xB0}},
        {{0x01, 0x02, 0x03}, {0x81, 0x82, 0x83, 0x80}},
        {{0x00, 0x00, 0x05}, {0x80, 0x80, 0x85, 0x80}},
        {{0x7F}, {0xFF, 0x80}},  // bit 7 was clear: marker bit clear
        {{0xFF}, {0xFF, 0xC0}},  // bit 7 was set: marker bit set
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pack(c.data), c.packed);
        EXPECT_EQ(Unpack(c.packed), c.data);
    }
}

TEST(SevenBitPacking, GroupLengthsAndRoundTrip) {
    // Seven bytes make one group of eight, and an eighth byte starts a second group of two, giving
    // 10. Sixteen bytes pack to 8 + 8 + 3 = 19.
    EXPECT_EQ(Pack(Bytes(7, 0x11)).size(), 8u);
    EXPECT_EQ(Pack(Bytes(8, 0x11)).size(), 10u);
    Bytes steps;
    for (int b = 0; b <= 0xFF; b += 0x11)
        steps.push_back(static_cast<uint8_t>(b));
    ASSERT_EQ(steps.size(), 16u);
    const Bytes packed = Pack(steps);
    EXPECT_EQ(packed.size(), 19u);
    for (uint8_t b : packed)
        EXPECT_GE(b, 0x80);  // no control byte can appear inside a frame
    EXPECT_EQ(Unpack(packed), steps);
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Unpack(Pack(all)), all);
}

TEST(SevenBitPacking, UnpackLeavesTooShortInputAlone) {
    Bytes one{0x85};
    EXPECT_EQ(Unpack(one), one);
}

TEST(FrameChecks, PublishedAndWorkedValues) {
    const Bytes frame{0x82, 0x81, 0x80, 0x81, 0x82, 0x83, 0x80};
    const Bytes check = Ascii("123456789");
    const Bytes a = Ascii("A");
    const Bytes abc = Ascii("abc");
    const Bytes ff(256, 0xFF);
    EXPECT_EQ(Crc16(check.data(), 9), 0x31C3);
    EXPECT_EQ(Crc16(frame.data(), 7), 0x59BF);
    // These values fit FrameCrc being Crc16 with bit 7 of each byte set: 0x59BF | 0x8080 = 0xD9BF.
    EXPECT_EQ(FrameCrc(frame.data(), 7), 0xD9BF);
    EXPECT_EQ(Crc16(a.data(), 1), 0x58E5);
    EXPECT_EQ(FrameCrc(a.data(), 1), 0xD8E5);
    EXPECT_EQ(Crc16(nullptr, 0), 0);
    // FrameSum fits the byte sum with the same bits set: 0x61 + 0x62 + 0x63 = 0x126 and 0x126 |
    // 0x8080 = 0x81A6. Likewise 256 × 0xFF = 0xFF00 gives 0xFF80.
    EXPECT_EQ(FrameSum(abc.data(), 3), 0x81A6);
    EXPECT_EQ(FrameSum(nullptr, 0), 0x8080);
    EXPECT_EQ(FrameSum(ff.data(), 256), 0xFF80);
}

// The table-driven CRC agrees with its definition at every length, across
// and inside its eight-byte slices.
TEST(FrameChecks, CrcAgreesWithItsDefinitionAtEveryLengthAndOffset) {
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 73 + 19);
    // Start offsets 0 to 7 put the first byte at every place in an eight-byte slice.
    for (int offset = 0; offset < 8; ++offset)
        for (int count = 0; count + offset <= 280; ++count) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", count " << count);
            ASSERT_EQ(Crc16(data.data() + offset, count), BitwiseCrc16(data.data() + offset, count));
        }
}

TEST(RouteDigits, Reverse) {
    // The four hex digits come back in reverse order.
    EXPECT_EQ(ReverseAddressDigits(0x1A2B), 0xB2A1);
    EXPECT_EQ(ReverseAddressDigits(0x1AAA), 0xAAA1);
    EXPECT_EQ(ReverseAddressDigits(0xAAAA), 0xAAAA);
}

TEST(TextHelpers, HexTextAndFixedBuffer) {
    const uint8_t bytes[] = {0x02, 0x1A};
    EXPECT_EQ(BytesToHexText(bytes, 2, QLatin1Char(' ')), QStringLiteral("02 1A"));
    EXPECT_EQ(BytesToHexText(bytes, 2, QChar(0)), QStringLiteral("021A"));
    EXPECT_EQ(BytesToHexText(bytes, 0, QLatin1Char(' ')), QString());

    struct Case {
        const char* text;
        bool reversed;
        const char* expected;
    } cases[] = {
        {"123", false, "AA123"},
        {"123", true, "AA321"},
        {"1234567", false, "34567"},
        {"1234567", true, "54321"},
    };
    // The text is reversed first when asked, then its last five characters are kept and it is
    // padded with 'A' on the left. For example, 1234567 reversed is 7654321, whose last five
    // characters are 54321.
    for (const auto& c : cases) {
        uint8_t buf[5];
        TextToFixedBuffer(QString::fromLatin1(c.text), buf, 5, 'A', c.reversed);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), c.expected) << c.text << c.reversed;
    }
}

}  // namespace
