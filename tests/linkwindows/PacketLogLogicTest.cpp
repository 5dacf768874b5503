// The packet log's lines without the window: the join rule of raw blocks,
// the three display modes, whole records and the 100-line limit, on a clock
// the test moves.
#include "linkwindows/PacketLogLogic.h"

#include <gtest/gtest.h>

namespace {

// Taking uint8_t values lets tests write bytes above 0x7F as plain literals.
QByteArray Bytes(std::initializer_list<uint8_t> values) {
    QByteArray out;
    for (const uint8_t v : values)
        out.append(char(v));
    return out;
}

// now is declared before log, so it is set up first. The log's clock lambda reads it through this,
// so Advance moves the time the log stamps.
class PacketLog : public ::testing::Test {
protected:
    void Advance(int ms) { now = now.addMSecs(ms); }

    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(10, 20, 30, 0));
    TPacketLogLogic log{[this] { return now; }};
};

}  // namespace

// The blocks arrive 5 ms and 15 ms after the start. The shared line carries 015, the later block's
// time, not 005.
TEST_F(PacketLog, BlocksOfOneDirectionWithinASecondShareALineUnderTheLatestTime) {
    Advance(5);
    log.LogRawData(Bytes({0x02, 0x03}), TRawDirection::Received);
    Advance(10);
    log.LogRawData(Bytes({0x04}), TRawDirection::Received);
    EXPECT_EQ(log.Lines(), QStringList({"10:20:30:015: RX\t02_0304"}));
}

TEST_F(PacketLog, ANewLineStartsOnTurnTimeOrLength) {
    const struct {
        const char* name;
        TRawDirection second;
        int gapMs;
        int firstSize;
        int lines;
    } cases[] = {
        {"same direction, 1000 ms", TRawDirection::Received, 1000, 1, 1},
        {"other direction", TRawDirection::Sent, 1, 1, 2},
        {"1001 ms later", TRawDirection::Received, 1001, 1, 2},
        // 17 characters of heading and 33 characters make 50: still joined.
        {"line of 50", TRawDirection::Received, 1, 33, 1},
        {"line of 51", TRawDirection::Received, 1, 34, 2},
    };
    // Ascii mode shows one character per byte, so a first block of 33 bytes gives a line of
    // exactly 50 characters.
    log.SetMode(TPacketLogMode::Ascii);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        log.LogRawData(QByteArray(c.firstSize, char(0x41)), TRawDirection::Received);
        Advance(c.gapMs);
        log.LogRawData(Bytes({0x42}), c.second);
        EXPECT_EQ(log.Lines().size(), c.lines);
        // The 5000 ms step and Clear keep each case's first block from joining anything left over
        // from the previous case.
        Advance(5000);
    }
}

TEST_F(PacketLog, ModesShowBytesAsHexCharactersOrDecimals) {
    const struct {
        TPacketLogMode mode;
        const char* raw;
        const char* packet;
    } cases[] = {
        {TPacketLogMode::Hex, "07_41_FF", "    07_41_FF_"},
        {TPacketLogMode::Ascii, ".A\u00FF", "    .A\u00FF"},
        {TPacketLogMode::Decimal, "007_065_255_", "    007_065_255_"},
    };
    TLinkPacket packet;
    packet.Count = 3;
    packet.Bytes[0] = 0x07;
    packet.Bytes[1] = 0x41;
    packet.Bytes[2] = 0xFF;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        log.Clear();
        log.SetMode(c.mode);
        log.LogRawData(Bytes({0x07, 0x41, 0xFF}), TRawDirection::Sent);
        log.LogPacket(packet, TPacketDirection::Sent);
        EXPECT_EQ(log.Lines()[0].mid(17), QString::fromUtf8(c.raw));
        EXPECT_EQ(log.Lines()[4], QString::fromUtf8(c.packet));
    }
}

TEST_F(PacketLog, ARecordIsFourLinesWithItsFields) {
    TLinkPacket packet;
    packet.Kind = 6;
    packet.Route = 0x1a2b;
    packet.RequestNo = 0x81;
    packet.PacketNo = 2;
    packet.Last = 1;
    packet.Reserve = 7;
    packet.Count = 1;
    packet.Bytes[0] = 0x06;
    log.LogPacket(packet, TPacketDirection::Received);
    // The route 0x1a2b is shown as upper-case 1A2B, while the request number 0x81 is shown in
    // decimal as 129.
    EXPECT_EQ(log.Lines(), QStringList({"17.12.26 10:20:30\tПринят пакет",
                                        "    Тип=6; Путь=1A2B; Макет=129; Пакет=2; Последний=1; Резерв=7",
                                        "    Данные:", "    06_"}));
}

TEST_F(PacketLog, CountsOutsideTheRecordAreClamped) {
    for (const int32_t count : {-5, 300}) {
        SCOPED_TRACE(count);
        log.Clear();
        TLinkPacket packet;
        packet.Count = count;
        log.LogPacket(packet, TPacketDirection::Sent);
        // A count of -5 leaves only the four-space indent. A count of 300 is held to 256 bytes of
        // three characters each, giving 4 + 768 = 772.
        EXPECT_EQ(log.Lines()[3].size(), 4 + (count < 0 ? 0 : 256 * 3));
    }
}

TEST_F(PacketLog, OnlyTheLast100LinesRemain) {
    for (int i = 0; i < 101; ++i) {
        // Alternating directions forces 101 separate lines. Byte 00 is dropped, leaving 01 first
        // and 0x64 (100) last.
        log.LogRawData(Bytes({uint8_t(i)}), i % 2 ? TRawDirection::Sent : TRawDirection::Received);
        Advance(1);
    }
    ASSERT_EQ(log.Lines().size(), 100);
    EXPECT_TRUE(log.Lines().first().endsWith("\t01"));
    EXPECT_TRUE(log.Lines().last().endsWith("\t64"));
}
