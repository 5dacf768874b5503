// The serial side of the host over a scripted line: opening, sending,
// receipts, the receive path with its chunks and the device-online marker,
// and the modem watches.
#include "HostTestSupport.h"
#include "TraceCapture.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Fixture for the serial side: the port type is Serial and every packet handed to the receiver is
// kept in arrival order. The serial member used by the tests is the scripted line: it records what
// is opened and written and plays bytes in through Receive.
class SerialHostTest : public ::testing::Test, public THostFixture {
protected:
    void SetUp() override {
        host.PortSettings().PortType = TPortType::Serial;
        host.SetReceiver([this](const TLinkPacket& packet) { received.push_back(packet); });
    }

    // Joins the payloads of all received packets in order, so a block cut into chunks can be
    // compared with the block sent.
    QByteArray ReceivedBytes() const {
        QByteArray all;
        for (const auto& packet : received)
            all += PacketBytes(packet);
        return all;
    }

    std::vector<TLinkPacket> received;
};

// Byte i is i*7 with only the low 8 bits kept, so i = 37 gives 259, which wraps to 3. Within each
// run of 256 the values differ, so a lost or reordered chunk shows up.
QByteArray Sequence(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>(i * 7));
    return bytes;
}

TEST_F(SerialHostTest, OpensTheMappedDeviceAndShowsItsSettings) {
    TSerialSettings& settings = host.PortSettings().Serial;
    settings.Port = QStringLiteral("COM2");
    // The map key is lower case while the port name is upper case, so the lookup ignores case.
    settings.DeviceMap = {{QStringLiteral("com2"), QStringLiteral("/dev/ttyUSB1")}};
    settings.BaudRate = 19200;
    settings.Databits = 7;
    settings.Parity = 1;
    settings.Stopbits = 1;

    ASSERT_TRUE(host.OpenPort());
    EXPECT_EQ(serial->openedPath, QStringLiteral("/dev/ttyUSB1"));
    // Stop bits value 1 is shown as 1,5 and parity 1 as O, as the status-text table below also
    // shows.
    EXPECT_EQ(ui.portText, QStringLiteral("COM2:19200,7,O,1,5"));
    EXPECT_TRUE(ui.readyVisible);

    // Closing releases the line and clears the status text.
    host.ClosePort();
    EXPECT_FALSE(serial->open);
    EXPECT_FALSE(host.PortOpen());
    EXPECT_EQ(ui.portText, QString());
}

// A failed open fails the send, shows the error and leaves the port closed. The next send tries to
// open again and, once that works, writes the bytes and logs them as raw TX.
TEST_F(SerialHostTest, PortThatCannotOpenFailsTheSendAndIsTriedAgain) {
    serial->openSucceeds = false;
    TLinkPacket packet = PacketOf(Bytes({0x02, 0x03}));
    EXPECT_FALSE(host.TransmitPacket(packet));
    EXPECT_EQ(ui.errors, std::vector<QString>{QStringLiteral("Не удалось открыть СОМ-порт!!!")});
    EXPECT_FALSE(host.PortOpen());
    EXPECT_FALSE(ui.readyVisible);

    serial->openSucceeds = true;
    EXPECT_TRUE(host.TransmitPacket(packet));
    EXPECT_EQ(serial->written, Bytes({0x02, 0x03}));
    EXPECT_EQ(ui.Raw(QStringLiteral("TX")), Bytes({0x02, 0x03}));
}

// Only 3 of the 10 bytes are accepted; a partial write counts as a failed send.
TEST_F(SerialHostTest, ShortWriteFailsTheSend) {
    serial->acceptAtMost = 3;
    TLinkPacket packet = PacketOf(Sequence(10));
    EXPECT_FALSE(host.TransmitPacket(packet));
}

// 600 bytes become chunks of 255, 255 and 90. Each one is a received packet with Last 1 and Route
// 0, and together they add up to the block byte for byte.
TEST_F(SerialHostTest, BlockIsCutIntoChunksOfAtMost255Bytes) {
    const QByteArray block = Sequence(600);
    host.OpenPort();
    serial->Receive(block);

    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].Count, 255);
    EXPECT_EQ(received[1].Count, 255);
    EXPECT_EQ(received[2].Count, 90);
    for (const auto& packet : received) {
        EXPECT_EQ(packet.Kind, lpkReceived);
        EXPECT_EQ(packet.Last, 1);
        EXPECT_EQ(packet.Route, 0);
    }
    EXPECT_EQ(ReceivedBytes(), block);
    EXPECT_EQ(ui.Raw(QStringLiteral("RX")), block);
}

// The marker is found across two receive events. Only the first event's bytes reach the receiver.
// The rest of the second event is dropped, and the host writes a receipt and its reply, sleeps
// 1000 ms, sets the ready indicator and shows a 15-second countdown.
TEST_F(SerialHostTest, OnlineMarkerSplitOverTwoEventsIsAnsweredAndTheRestDropped) {
    host.OpenPort();
    serial->Receive(Bytes({0x55, 0x02, 0xEE}));
    serial->Receive(Bytes({0x38, 0x03, 0x02, 0x11, 0x03}));

    EXPECT_EQ(serial->written, Bytes({0x06, 0x02, 0xEE, 0x39, 0x03}));
    EXPECT_EQ(ui.Raw(QStringLiteral("TX")), serial->written);
    EXPECT_EQ(ReceivedBytes(), Bytes({0x55, 0x02, 0xEE}));  // only the first event reached the receiver
    EXPECT_TRUE(ui.readyIndicator);
    EXPECT_EQ(env.sleeps, std::vector<int>{1000});
    ASSERT_EQ(ui.countdowns.size(), 1u);
    EXPECT_EQ(ui.countdowns[0].Text,
              QStringLiteral("Устройство вышло на связь и вскоре будет готово к конфигурированию."));
    EXPECT_EQ(ui.countdowns[0].Caption, QStringLiteral("Информация"));
    EXPECT_EQ(ui.countdowns[0].ButtonText, QStringLiteral("Продолжить"));
    EXPECT_EQ(ui.countdowns[0].Seconds, 15);

    // The marker search has restarted, so these bytes reach the receiver as a second packet and
    // raise no second countdown.
    serial->Receive(Bytes({0x38, 0x03}));  // no new marker: the window moved on
    EXPECT_EQ(ui.countdowns.size(), 1u);
    EXPECT_EQ(received.size(), 2u);
}

// With no receiver, each 03 in the block is receipted: two 03s give two 06s. The trailing byte
// after the last 03 gives none.
TEST_F(SerialHostTest, WithoutReceiverEveryEndOfFrameIsReceipted) {
    host.SetReceiver(nullptr);
    host.OpenPort();
    serial->Receive(Bytes({0x02, 0x1A, 0x03, 0x02, 0x03, 0x45}));
    EXPECT_EQ(serial->written, Bytes({0x06, 0x06}));
}

// A receipt belongs to the line its frame came on. Bytes that come while
// the port is not open (never opened, or released meanwhile) must not open
// it, not even to receipt a frame end: a peer sending noise would otherwise
// have the program open the line, and show its error box, for every 03.
TEST_F(SerialHostTest, AReceiptNeverOpensTheLine) {
    // The line has either never been opened, or has been opened and then closed again.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"never opened", [] {}},
        {"released",
         [&] {
             serial->openSucceeds = true;
             ASSERT_TRUE(host.OpenPort());
             host.ClosePort();
         }},
    };
    host.SetReceiver(nullptr);
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        prepare();
        // Resets the recorders and makes any open fail, so a wrong open attempt would show up as a
        // path, a written byte or an error box.
        serial->openedPath.clear();
        serial->openSucceeds = false;
        ui.errors.clear();
        // Captures the host's trace for this case only, for the check that the dropped receipt was
        // noted.
        TTraceCapture trace;
        serial->Receive(Bytes({0x02, 0x1A, 0x03, 0x55, 0x03}));
        EXPECT_TRUE(serial->openedPath.isEmpty());
        EXPECT_TRUE(serial->written.isEmpty());
        EXPECT_TRUE(ui.errors.empty());
        EXPECT_FALSE(host.PortOpen());
        EXPECT_TRUE(trace.Says(QStringLiteral("desk.host"), QStringLiteral("receipt dropped")));
    }
}

// Bytes already read when the line goes away (released from an event
// served under the receiver, or dropped by the far end) go with it.
TEST_F(SerialHostTest, BytesLeftOverFromALineThatWentAwayAreDropped) {
    // The receiver closes the port after the first 255-byte chunk. The other 345 bytes must
    // neither be delivered nor receipted.
    host.OpenPort();
    host.SetReceiver([this](const TLinkPacket& packet) {
        received.push_back(packet);
        host.ClosePort();
    });
    serial->Receive(Sequence(600));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(serial->written.isEmpty());
}

// A long burst reaches the receiver a slice at a time, with the event loop
// served between two slices, and still whole and in order.
TEST_F(SerialHostTest, LongBurstLeavesTheEventLoopItsTurns) {
    host.OpenPort();
    const QByteArray burst = Sequence(20000);
    std::optional<qsizetype> deliveredWhenServed;
    // This timer fires only when the event loop is served. If it fires during delivery, the count
    // it records is below the burst size, which shows the loop ran between slices.
    QTimer::singleShot(0, [&] { deliveredWhenServed = ReceivedBytes().size(); });
    serial->Receive(burst);
    EXPECT_LT(ReceivedBytes().size(), burst.size());
    // WaitUntil turns the event loop until the remaining slices have been delivered.
    ASSERT_TRUE(WaitUntil([&] { return ReceivedBytes().size() == burst.size(); }));
    ASSERT_TRUE(deliveredWhenServed.has_value());
    EXPECT_LT(*deliveredWhenServed, burst.size());
    EXPECT_EQ(ReceivedBytes(), burst);
    EXPECT_EQ(ui.Raw(QStringLiteral("RX")), burst);
}

// While the link is closing, received bytes are not read. Nothing is delivered, logged or
// receipted, and all 4 bytes stay in serial->pending.
TEST_F(SerialHostTest, ClosingIgnoresReceivedBytes) {
    host.OpenPort();
    host.State().LinkClosing = true;
    serial->Receive(Bytes({0x02, 0xEE, 0x38, 0x03}));
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(ui.rawBlocks.empty());
    EXPECT_TRUE(serial->written.isEmpty());
    EXPECT_EQ(serial->pending.size(), 4);  // left unread
}

struct TicketCase {
    const char* name;
    TPortType portType;
    bool receiptsOff;
    bool expectedResult;
    QByteArray expectedWritten;
};

class SerialHostTickets : public SerialHostTest, public ::testing::WithParamInterface<TicketCase> {};

// Receipts follow the port type. The serial line writes one receipt byte, the pipe server writes
// none but succeeds, and an unknown type fails unless receipts are off, in which case the call
// succeeds without writing.
TEST_P(SerialHostTickets, FollowThePortTypeAndTheReceiptsOffFlag) {
    const TicketCase c = GetParam();
    host.PortSettings().PortType = c.portType;
    host.PortSettings().ReceiptsOff = c.receiptsOff;
    serial->open = true;  // a serial line open from earlier must not see a receipt it should not get
    host.OpenPort();      // a receipt goes only on the open line its frame came on
    TLinkPacket frame = PacketOf(Bytes({0x02, 0x03}));
    frame.Route = 0x1AAA;
    EXPECT_EQ(host.TransmitTicket(&frame), c.expectedResult);
    EXPECT_EQ(serial->written, c.expectedWritten);
}

INSTANTIATE_TEST_SUITE_P(
    PortTypes, SerialHostTickets,
    ::testing::Values(TicketCase{"SerialSendsTheReceipt", TPortType::Serial, false, true, QByteArray("\x06", 1)},
                      TicketCase{"SerialReceiptsOff", TPortType::Serial, true, true, {}},
                      TicketCase{"PipeServerSendsNone", TPortType::VirtualServer, false, true, {}},
                      TicketCase{"ComServerWithoutItsLibrary", TPortType::ComServer, false, false, {}},
                      TicketCase{"PipeClientReceiptsOff", TPortType::VirtualClient, true, true, {}},
                      TicketCase{"UnknownType", TPortType{9}, false, false, {}},
                      TicketCase{"UnknownTypeReceiptsOff", TPortType{9}, true, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Type values 5 and 255 have no transport. OpenPort still succeeds and clears the port text, but
// every send is refused and the serial device is never opened. ClosePort resets the state left by
// the previous round.
TEST_F(SerialHostTest, PortTypesWithoutTransportOpenEmptyAndRefuseToSend) {
    for (const uint8_t portType : {uint8_t(5), uint8_t(255)}) {
        SCOPED_TRACE(portType);
        host.ClosePort();
        host.PortSettings().PortType = TPortType{portType};
        ui.portText = QStringLiteral("old");
        EXPECT_FALSE(host.PortOpen());
        EXPECT_TRUE(host.OpenPort());
        EXPECT_TRUE(host.PortOpen());
        EXPECT_EQ(ui.portText, QString());
        TLinkPacket packet = PacketOf(Bytes({0x02, 0x03}));
        EXPECT_FALSE(host.TransmitPacket(packet));
    }
    EXPECT_TRUE(serial->openedPath.isEmpty());
}

TEST_F(SerialHostTest, BrokenModemLineAbortsAndDropsTheRestOfTheBlock) {
    host.OpenPort();
    int checked = 0;
    // Called once per chunk before it is delivered. The second call marks the line broken, so the
    // second chunk and the third are dropped.
    host.SetModemLineCheck([&](const TLinkPacket&) {
        if (++checked == 2)
            host.GetModemSettings()->ModemState = msLineBroken;
    });
    env.fixedNow = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));

    serial->Receive(Sequence(600));

    // A broken line sets the abort flag and LineLost, puts the modem back to idle, and writes one
    // log line stamped with the fixed time.
    EXPECT_EQ(checked, 2);
    ASSERT_EQ(received.size(), 1u);  // the first chunk went through, the rest was dropped
    EXPECT_TRUE(host.GetAbort());
    EXPECT_TRUE(host.State().LineLost);
    EXPECT_EQ(host.GetModemSettings()->ModemState, msIdle);
    ASSERT_EQ(ui.logs.size(), 1u);
    EXPECT_EQ(ui.logs[0].second,
              QStringLiteral("02.01.2026 03:04:05 — 02.01.26 03:04:05: Разрыв телефонного соединения"));
}

// Sets up a connected modem on an open serial port, with carrier detection on, a 1000 ms carrier
// time-out and a clock that moves only when env.ticks is changed.
class CarrierWatchdogTest : public SerialHostTest {
protected:
    void SetUp() override {
        SerialHostTest::SetUp();
        env.manualClock = true;
        host.OpenPort();
        TModemSettings& modem = *host.GetModemSettings();
        modem.ModemState = msConnected;
        modem.Dgi = 0xAAAA;
        modem.bCarrierDetect = true;
        modem.CDTimeout = 1000;
    }
};

// No tick has yet seen the carrier, so nothing is tolerated. The first tick without it drops the
// line at once; the tick also updates the clock text.
TEST_F(CarrierWatchdogTest, FirstTickWithoutCarrierDropsTheLineAtOnce) {
    serial->carrier = false;
    env.fixedNow = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    host.OnClockTick();

    EXPECT_EQ(ui.clockText, QStringLiteral("03:04:05"));
    EXPECT_TRUE(host.GetAbort());
    // The running request ends as a lost line (-4), not as a cancel.
    EXPECT_TRUE(host.State().LineLost);
    EXPECT_EQ(host.GetModemSettings()->ModemState, msIdle);
    ASSERT_EQ(ui.logs.size(), 1u);
    EXPECT_TRUE(ui.logs[0].second.endsWith(
        QStringLiteral("02.01.26 03:04:05: Разрыв телефонного соединения (нет сигнала CarrierDetect)")));
}

// The carrier is last seen at tick t. At t+1000, exactly the time-out, the line is kept, and at
// t+1001 it is dropped, so only a gap longer than CDTimeout counts.
TEST_F(CarrierWatchdogTest, MissingCarrierIsToleratedUntilItsTimeOut) {
    host.OnClockTick();  // carrier present: the tolerance starts now
    serial->carrier = false;
    env.ticks += 1000;
    host.OnClockTick();
    EXPECT_FALSE(host.GetAbort());
    EXPECT_EQ(host.GetModemSettings()->ModemState, msConnected);

    env.ticks += 1;
    host.OnClockTick();
    EXPECT_TRUE(host.GetAbort());
    EXPECT_EQ(host.GetModemSettings()->ModemState, msIdle);
}

TEST_F(CarrierWatchdogTest, WatchesOnlyAPlainModemConnectedOnTheSerialPort) {
    serial->carrier = false;
    // Each change breaks one condition of the watch: the modem is not connected, the Dgi differs
    // from SetUp's, carrier detection is off, or the port type is TCP.
    const std::vector<std::function<void()>> notWatched = {
        [&] { host.GetModemSettings()->ModemState = msDialling; },
        [&] { host.GetModemSettings()->Dgi = 0x12AA; },
        [&] { host.GetModemSettings()->bCarrierDetect = false; },
        [&] { host.PortSettings().PortType = TPortType::Tcp; },
    };
    for (size_t i = 0; i < notWatched.size(); ++i) {
        SCOPED_TRACE(i);
        // SetUp is run again to restore the watched state before the next single change. The
        // missing carrier set above is kept.
        SetUp();
        notWatched[i]();
        host.OnClockTick();
        EXPECT_FALSE(host.GetAbort());
        EXPECT_TRUE(ui.logs.empty());
    }
}

struct StatusCase {
    QString port;
    int baud, databits, parity, stopbits;
    QString expected;
};

// Parity 0..4 is shown as N, O, E, M, S. Stop bits 0 and 2 are shown as 1 and 2, and 1 as 1,5;
// baud and data bits appear as given.
TEST(SerialStatusText, NamesPortBaudDataBitsParityAndStopBits) {
    const std::vector<StatusCase> cases = {
        {"COM1", 9600, 8, 2, 2, "COM1:9600,8,E,2"},     {"COM2", 19200, 7, 1, 1, "COM2:19200,7,O,1,5"},
        {"COM3", 115200, 8, 0, 0, "COM3:115200,8,N,1"}, {"COM4", 4800, 5, 3, 0, "COM4:4800,5,M,1"},
        {"COM5", 1200, 6, 4, 2, "COM5:1200,6,S,2"},
    };
    for (const auto& c : cases) {
        TSerialSettings settings;
        settings.Port = c.port;
        settings.BaudRate = c.baud;
        settings.Databits = c.databits;
        settings.Parity = c.parity;
        settings.Stopbits = c.stopbits;
        EXPECT_EQ(SerialStatusText(settings), c.expected);
    }
}

// A COMn name with n from 1 becomes /dev/ttySn-1 in any letter case, so com12 gives /dev/ttyS11. A
// mapped name wins over that rule, again in any letter case. COM0, device paths and other names
// are returned unchanged.
TEST(SerialDevicePath, MapsPortNamesToDevices) {
    const QHash<QString, QString> map = {{QStringLiteral("COM7"), QStringLiteral("/dev/ttyUSB0")}};
    const std::vector<std::pair<QString, QString>> cases = {
        {"COM1", "/dev/ttyS0"},       {"com12", "/dev/ttyS11"}, {"Com7", "/dev/ttyUSB0"},
        {"/dev/pts/5", "/dev/pts/5"}, {"ttyACM0", "ttyACM0"},   {"COM0", "COM0"},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(SerialDevicePath(name, map), path) << name.toStdString();
}

}  // namespace
