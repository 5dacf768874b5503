// The bytes of a dial-up line without any waiting: modem reply lines, the
// dial-out device's frames and receipts, virtual-port line events and the
// check of a route's number and modem command.
#include "route/DialReplies.h"

#include <gtest/gtest.h>

namespace {

// Builds a link packet from raw bytes. Count is set from the byte count, so BytesOf reads back
// exactly these bytes, and the kind defaults to a received packet.
TLinkPacket PacketOf(const QByteArray& bytes, uint8_t kind = lpkReceived) {
    TLinkPacket packet;
    packet.Kind = kind;
    packet.Count = static_cast<int32_t>(bytes.size());
    std::copy(bytes.cbegin(), bytes.cend(), packet.Bytes.begin());
    return packet;
}

// Reads back only the first Count bytes of the packet's buffer, so comparisons ignore anything
// that lies past them.
QByteArray BytesOf(const TLinkPacket& packet) {
    return QByteArray(reinterpret_cast<const char*>(packet.Bytes.data()), packet.Count);
}

// One ParseModemReply case holds the buffered reply, the answer code expected, the line it should
// store and what must stay buffered afterwards.
struct TReplyCase {
    const char* name;
    QString reply;
    int answer;
    QString line;
    QString left;  // ModemReply afterwards
};

}  // namespace

TEST(ParseModemReply, FindsTheFirstFramedLine) {
    const TReplyCase cases[] = {
        {"connect with speed", "\r\nCONNECT 9600\r\n", maConnect, "CONNECT 9600", ""},
        {"plain ok", "\r\nOK\r\n", maOk, "OK", ""},
        // The echoed command ends in CR; the reply's own CR starts the line again.
        {"echo then ok", "AT\r\r\nOK\r\n", maOk, "OK", ""},
        {"long echo then ok", "AT&FE0&D2&KS0=0S37=6&W\r\r\nOK\r\n", maOk, "OK", ""},
        {"lower case", "\r\nbusy\r\n", maBusy, "BUSY", ""},
        {"unknown word", "\r\nRING\r\n", maUnknown, "RING", ""},
        {"no dialtone", "\r\nNO DIALTONE\r\n", maNoDialtone, "NO DIALTONE", ""},
        {"one line at a time", "\r\nBUSY\r\n\r\nOK\r\n", maBusy, "BUSY", "\r\nOK\r\n"},
        {"noise before the frame", "xyz\r\nNO ANSWER\r\n", maNoAnswer, "NO ANSWER", ""},
        // A numeric result is one character: never a line.
        {"numeric code", "0\r", maNone, "", "0\r"},
        {"numeric in a frame", "\r\n0\r\n", maNone, "", "\r\n0\r\n"},
        {"incomplete", "\r\nCONNE", maNone, "", "\r\nCONNE"},
        {"lone lf", "\nOK\n", maNone, "", "\nOK\n"},
    };
    // Each case starts from a fresh TModemSettings, so nothing buffered by one case can leak into
    // the next.
    for (const TReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TModemSettings modem;
        modem.ModemReply = c.reply;
        // Only a line framed by CR LF on both sides counts. A lone LF, an unfinished frame or a
        // one-character numeric result gives maNone and leaves the buffer as it was. A framed line
        // is stored upper-cased and consumed, and anything after it stays for the next call.
        EXPECT_EQ(ParseModemReply(modem), c.answer);
        EXPECT_EQ(modem.ModemLine, c.line);
        EXPECT_EQ(modem.ModemReply, c.left);
    }
}

TEST(ParseModemReply, KeepsAtMostAHundredUnconsumedCharacters) {
    TModemSettings modem;
    modem.ModemReply = QString(101, QLatin1Char('x'));
    EXPECT_EQ(ParseModemReply(modem), maNone);
    // When no frame is found, 101 characters are cut back to 51 rather than cleared, so later
    // bytes can still complete a line.
    EXPECT_EQ(modem.ModemReply.size(), 51);
}

TEST(ParseModemReply, EightBitBytesStayOneCharacterEach) {
    TModemSettings modem;
    // AppendModemReply is the path the bytes take from a packet into ModemReply.
    AppendModemReply(modem, PacketOf(QByteArray("\r\n\xFF\xE0OK\r\n", 8)));
    EXPECT_EQ(ParseModemReply(modem), maUnknown);
    // Each of the two high bytes counts as one character, so the stored line is four characters
    // long. It is not a known word, so the answer is maUnknown.
    EXPECT_EQ(modem.ModemLine.size(), 4);
}

TEST(DeviceFrames, DialAndHangUpAsTheDeviceTakesThem) {
    const TLinkPacket dial = DeviceDialPacket(0x12AA, QStringLiteral("1020"));
    EXPECT_EQ(BytesOf(dial), QByteArray::fromHex("0212AA71313A323A3003"));
    // The dial goes out as a single packet, with PacketNo and Last both 1, whose Kind is lpkHangUp
    // and whose Route field carries the device number.
    EXPECT_EQ(dial.Kind, lpkHangUp);
    EXPECT_EQ(dial.Route, 0x12AA);
    EXPECT_EQ(dial.PacketNo, 1);
    EXPECT_EQ(dial.Last, 1);
    EXPECT_EQ(BytesOf(DeviceHangUpPacket(0x12AA)), QByteArray::fromHex("0212AA8003"));
}

namespace {

// One feed case holds the packet bytes and the code ParseDeviceReply must then give, which is -1
// when nothing was taken. It also holds how many receipts the callback sends and whether a receipt
// byte was seen.
struct TFeedCase {
    const char* name;
    QByteArray bytes;
    int code;      // ParseDeviceReply afterwards
    int receipts;  // sent by the receiver
    bool ticket;
};

}  // namespace

TEST(DeviceReplies, OnlyTheDevicesOwnRepliesAreTakenAndReceipted) {
    const TFeedCase cases[] = {
        {"connected", QByteArray::fromHex("02AA217503"), 'u', 1, false},
        {"split anywhere", QByteArray::fromHex("02AA2175"), -1, 0, false},
        {"wrong route", QByteArray::fromHex("0212AA7503"), -1, 0, false},
        // A controller's answer on the connected line is its exchange's to receipt.
        {"controller answer", QByteArray::fromHex("02AA21810102030405070803"), -1, 0, false},
        {"receipt inside a frame", QByteArray::fromHex("02AA21067503"), 'u', 1, true},
        {"lone receipt", QByteArray::fromHex("06"), -1, 0, true},
        {"short frame", QByteArray::fromHex("02AA03"), -1, 0, false},
        {"over forty bytes", QByteArray::fromHex("02AA21") + QByteArray(40, 'u') + QByteArray::fromHex("03"), -1, 0,
         false},
        {"end bytes after an overlong frame", QByteArray::fromHex("02AA21") + QByteArray(37, 'u') + QByteArray(8, 0x03),
         -1, 0, false},
        {"bytes before a frame", QByteArray::fromHex("7777") + QByteArray::fromHex("02AA217703"), 'w', 1, false},
    };
    for (const TFeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TModemSettings modem;
        modem.Dgi = 0x12AA;
        bool ticket = false;
        int receipts = 0;
        // The callback counts the receipts FeedDeviceReply sends. The ticket is set by a 06 byte
        // whether it arrives alone or inside a frame, and in the second case the frame around it
        // is still taken.
        FeedDeviceReply(modem, PacketOf(c.bytes), ticket, [&] { ++receipts; });
        EXPECT_EQ(ParseDeviceReply(modem), c.code);
        // In every case, including frames over forty bytes and a run of end bytes, the buffer
        // stays within kDeviceFrameLimit + 1 characters.
        EXPECT_LE(modem.ModemReply.size(), kDeviceFrameLimit + 1);
        EXPECT_EQ(receipts, c.receipts);
        EXPECT_EQ(ticket, c.ticket);
    }
}

TEST(DeviceReplies, AFrameSplitOverPacketsIsGathered) {
    TModemSettings modem;
    modem.Dgi = 0x12AA;
    bool ticket = false;
    int receipts = 0;
    for (const char* part : {"02", "AA21", "71", "03"})
        FeedDeviceReply(modem, PacketOf(QByteArray::fromHex(part)), ticket, [&] { ++receipts; });
    EXPECT_EQ(ParseDeviceReply(modem), 'q');
    EXPECT_EQ(receipts, 1);
}

TEST(LineEvents, OnlyTheCurrentDialConnectsAndIdleKindsEndIt) {
    struct TCase {
        const char* name;
        uint8_t kind;
        uint32_t reserve;
        uint8_t before, after;
    } const cases[] = {
        {"current dial", 10, 500, msDialling, msConnected},
        {"stale dial", 10, 499, msDialling, msDialling},
        {"connect while hanging up", 10, 500, msHangingUp, msHangingUp},
        {"dial failed", 9, 0, msDialling, msIdle},
        {"hang-up done", 18, 0, msHangingUp, msIdle},
        {"line dropped", 17, 0, msConnected, msIdle},
        {"unknown kind", 11, 500, msDialling, msDialling},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TModemSettings modem;
        modem.ModemState = c.before;
        TLinkPacket packet = PacketOf({}, c.kind);
        packet.Reserve = c.reserve;
        // Here 500 is the serial of the current dial. A kind-10 event moves Dialling to Connected
        // only when its Reserve equals that serial, so 499 changes nothing, and the event is
        // ignored while hanging up. Kinds 9, 17 and 18 each end in Idle from the state tested, and
        // kind 11 changes nothing.
        ApplyLineEvent(modem, packet, 500);
        EXPECT_EQ(modem.ModemState, c.after);
    }
}

TEST(LineEvents, TheDialSerialWrapsToAHundred) {
    // The serial counts up to the int32 maximum and then starts again at 100 rather than
    // overflowing.
    EXPECT_EQ(NextDialSerial(100), 101);
    EXPECT_EQ(NextDialSerial(2147483646), 2147483647);
    EXPECT_EQ(NextDialSerial(2147483647), 100);
}

TEST(DialText, CommandsAndRecordBreakersAreRefused) {
    struct TCase {
        QString telefon, initStr;
        bool refused;
    } const cases[] = {
        {QStringLiteral("8 (495) 111-22-33"), QString(), false},
        {QStringLiteral("W9,P123*#+!@T"), QStringLiteral("AT&C1 S7=60"), false},
        {QStringLiteral("123\rATH"), QString(), true},
        {QStringLiteral("123\n"), QString(), true},
        {QStringLiteral("123;ATZ"), QString(), true},
        {QString::fromLatin1("12\x02"
                             "3"),
         QString(), true},
        {QString(QChar(0)) + "1", QString(), true},
        {QStringLiteral("12345"), QStringLiteral("AT\rATD666"), true},
        {QStringLiteral("12345"), QStringLiteral("ATX\x7F"), true},
        {QStringLiteral("12a"), QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.telefon.toStdString() + " / " + c.initStr.toStdString());
        // RefusedDialText returns a value only when it refuses. In the number, CR, LF, a
        // semicolon, byte 02, NUL and the letter a are refused. In the init string, CR and DEL are
        // refused. Digits, spaces, brackets, hyphens and W, P, T, comma, *, #, +, ! and @ pass.
        EXPECT_EQ(RefusedDialText(c.telefon, c.initStr).has_value(), c.refused);
    }
}
