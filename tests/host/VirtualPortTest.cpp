// The virtual port: the pool number and pipe name, the 292-byte record, the
// port over a real pipe with a far end in this process, and the link host's
// port types 1 and 2 on it (waiting for the peer, receipts, the receive walk
// into the receiver, logging).
#include "HostTestSupport.h"

#include "host/VirtualPort.h"
#include "host/VirtualPortTransport.h"

#include "tubelink.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <mutex>

namespace {

// Header1 is set to a non-zero value so that tests can see outgoing records do not copy it;
// header2 and tailMark fill Header2 and every Tail byte.
QByteArray Record(const TLinkPacket& packet, uint8_t tailMark = 0, uint32_t header2 = 0) {
    TPipePacket record;
    record.Header1 = 0x11111111;
    record.Header2 = header2;
    record.Packet = packet;
    record.Tail.fill(tailMark);
    const TPipePacket::Wire wire = record.Serialize();
    return QByteArray(reinterpret_cast<const char*>(wire.data()), qsizetype(wire.size()));
}

// A failed parse records an expectation failure but returns a default record, so the test goes on
// and reports its other checks.
TPipePacket Parsed(const QByteArray& message, qsizetype at = 0) {
    const auto record =
        TPipePacket::Parse(reinterpret_cast<const uint8_t*>(message.constData()) + at, size_t(message.size() - at));
    EXPECT_TRUE(record.has_value());
    return record.value_or(TPipePacket{});
}

TLinkPacket DataPacket(uint8_t kind, const QByteArray& bytes, uint16_t route = 0) {
    TLinkPacket packet = PacketOf(bytes);
    packet.Kind = kind;
    packet.Route = route;
    return packet;
}

// The program at the other end of the pipe, played by a plain Tubelink
// channel of this process.
class TFarEnd {
public:
    // Closing in the destructor frees the pipe even when an ASSERT leaves the test early.
    ~TFarEnd() { Close(); }

    bool Serve(const QString& name) {
        const QByteArray pipe = name.toUtf8();
        TPipeChannelParams params{};
        // PipeName points into pipe, which lives until Serve returns; the buffer size matches the
        // port under test.
        params.PipeName = pipe.constData();
        params.BufSize = TVirtualPort::kBufferSize;
        // peer_ is atomic because these callbacks and the test's wait loops both touch it.
        params.ClientConnected = [](void* user) { static_cast<TFarEnd*>(user)->peer_ = true; };
        params.ClientLeft = [](void* user) { static_cast<TFarEnd*>(user)->peer_ = false; };
        params.Read = &TFarEnd::Read;
        params.User = this;
        handle_ = CreatePipeChannel(params);
        // A handle of 0 or below means the channel was not created.
        return handle_ > 0;
    }
    bool Connect(const QString& name) {
        const QByteArray pipe = name.toUtf8();
        TPipeChannelParams params{};
        params.PipeName = pipe.constData();
        params.ConnectResult = [](void* user, int32_t, int32_t connected) {
            static_cast<TFarEnd*>(user)->peer_ = connected != 0;
        };
        params.Read = &TFarEnd::Read;
        params.User = this;
        // Success needs both a valid handle and the ConnectResult callback reporting connected
        // before WaitUntil gives up.
        handle_ = ConnectToPipeChannel(params, nullptr);
        return handle_ > 0 && WaitUntil([this] { return peer_.load(); });
    }
    void Close() {
        if (handle_ > 0)
            ClosePipeChannel(handle_);
        // Clearing handle_ and peer_ makes a second Close, such as the one in the destructor after
        // an explicit Close, do nothing, and lets Serve be called again.
        handle_ = 0;
        peer_ = false;
    }
    bool WaitForPeer() {
        return WaitUntil([this] { return peer_.load(); });
    }
    bool Send(const QByteArray& message) {
        // True only when one PipeWrite takes the whole message; a short write counts as failure.
        return PipeWrite(handle_, message.constData(), int32_t(message.size())) == message.size();
    }
    // Bytes written that the other end has not read yet.
    int Unread() const {
        // unread stays -1 if the ioctl fails, so a wait for 0 cannot end by mistake.
        int unread = -1;
        ioctl(static_cast<int>(GetAPIHandleByUserHandle(handle_)), SIOCOUTQ, &unread);
        return unread;
    }
    std::vector<QByteArray> Messages() {
        // A copy is returned under the same mutex that Read holds while appending, so callers
        // never iterate the live vector.
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    bool WaitForMessages(size_t count) {
        return WaitUntil([&] { return Messages().size() >= count; });
    }

private:
    static void Read(void* user, const void* buf, int32_t len) {
        auto* self = static_cast<TFarEnd*>(user);
        std::lock_guard<std::mutex> lock(self->mutex_);
        // Each Read call appends exactly one element, so Messages().size() counts Read calls.
        self->messages_.emplace_back(static_cast<const char*>(buf), len);
    }

    int32_t handle_ = 0;
    std::atomic<bool> peer_{false};
    std::mutex mutex_;
    std::vector<QByteArray> messages_;
};

// A port number no other test process uses at the same time.
int UniquePort() {
    // Numbers go 101, 102, … within a process; the pool is the process id, so pipe names also
    // differ between test processes.
    static int serial = 0;
    return 100 + ++serial;
}

}  // namespace

TEST(VirtualPortNames, ThePoolComesFromTheFirstDevpoolArgument) {
    // Matching ignores case and drops one leading '-', '/' or '\'; the first argument that matches
    // ends the search even without a valid number, which then gives 0, and "--devpool2" keeps a
    // dash and so never matches.
    const struct {
        QStringList Arguments;
        int Pool;
    } cases[] = {
        {{"-DEVPOOL3"}, 3},
        {{"/devpool3"}, 3},
        {{"devpool3"}, 3},
        {{"\\devpoolx", "-devpool4"}, 0},  // no number ends the search all the same
        {{"xdevpool3", "-devpool4"}, 4},   // no match: a later one counts
        {{"17", "-DevPool12", "-devpool3"}, 12},
        {{"--devpool2"}, 0},  // only one leading dash goes
        {{"-devpool"}, 0},
        {{"-devpool0"}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        EXPECT_EQ(DevicePoolNumber(c.Arguments), c.Pool);
    }
}

TEST(VirtualPortNames, ThePipeNameCarriesThePortAndThePool) {
    // Pool 0 leaves out the pool part; any other pool adds its number and 'p' after the 'm'.
    EXPECT_EQ(VirtualPortPipeName(1, 0), "PipeVirtualPort1m");
    EXPECT_EQ(VirtualPortPipeName(1, 2), "PipeVirtualPort1m2p");
    EXPECT_EQ(VirtualPortPipeName(12, 3), "PipeVirtualPort12m3p");
}

// The expected layout is Header1 at 0–3 and Header2 at 4–7, both little-endian; Kind at 8 with 9
// zero; Route at 10–11 low byte first; RequestNo 12; PacketNo 13; Last 14 with 15 zero; Reserve
// 16–19; Count 20–23 (256 gives 00 01 00 00); Bytes 24–279; Tail 280–291, 292 bytes in all.
TEST(PipePacket, TheFieldsSitWhereTheFarEndExpectsThem) {
    TPipePacket record;
    record.Header1 = 0x04030201;
    record.Header2 = 0x08070605;
    record.Packet.Kind = 3;
    record.Packet.Route = 0x1AAA;
    record.Packet.RequestNo = 0x81;
    record.Packet.PacketNo = 2;
    record.Packet.Last = 1;
    record.Packet.Reserve = 0xDDCCBBAA;
    record.Packet.Count = 256;
    record.Packet.Bytes.fill(0x5A);
    record.Tail.fill(0xEE);
    const TPipePacket::Wire wire = record.Serialize();
    const struct {
        size_t Offset;
        uint8_t Byte;
    } bytes[] = {{0, 0x01},  {3, 0x04},  {4, 0x05},  {7, 0x08},   {8, 3},      {9, 0},     {10, 0xAA},
                 {11, 0x1A}, {12, 0x81}, {13, 2},    {14, 1},     {15, 0},     {16, 0xAA}, {19, 0xDD},
                 {20, 0x00}, {21, 0x01}, {24, 0x5A}, {279, 0x5A}, {280, 0xEE}, {291, 0xEE}};
    for (const auto& b : bytes) {
        SCOPED_TRACE(b.Offset);
        EXPECT_EQ(wire[b.Offset], b.Byte);
    }
    const auto back = TPipePacket::Parse(wire.data(), wire.size());
    ASSERT_TRUE(back);
    // Serializing the parsed record again gives the same 292 bytes, so Parse keeps every field,
    // Tail included.
    EXPECT_EQ(back->Serialize(), wire);
}

TEST(PipePacket, AShortRecordOrAnImpossibleCountIsRefused) {
    TPipePacket record;
    TPipePacket::Wire wire = record.Serialize();
    // 291 bytes is one short of a record and is refused.
    EXPECT_FALSE(TPipePacket::Parse(wire.data(), wire.size() - 1));
    for (const uint32_t count : {257u, 300u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        for (int i = 0; i < 4; ++i)
            wire[20 + i] = static_cast<uint8_t>(count >> (8 * i));
        EXPECT_FALSE(TPipePacket::Parse(wire.data(), wire.size()));
    }
}

class VirtualPortTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // A port whose records and statuses the test sees.
    std::unique_ptr<TVirtualPort> MakePort(TVirtualPort::TRole role) {
        auto port = std::make_unique<TVirtualPort>(role, portNumber_, pool_);
        // Setting answer to true is what makes the port send the echo record, as the echo test
        // shows; answerWith lets a test choose it.
        port->SetPacketHandler([this](TLinkPacket& packet, bool& answer) {
            packets.push_back(packet);
            answer = answerWith;
        });
        port->SetStatusHandler([this](TVirtualPortStatus status) { statuses.push_back(status); });
        return port;
    }
    QString Name() const { return VirtualPortPipeName(portNumber_, pool_); }
    size_t Count(TVirtualPortStatus status) const {
        return size_t(std::count(statuses.begin(), statuses.end(), status));
    }

    std::vector<TLinkPacket> packets;
    std::vector<TVirtualPortStatus> statuses;
    bool answerWith = false;

private:
    // A fresh port number for each fixture and the process id as pool keep the pipe names of tests
    // and processes apart.
    const int portNumber_ = UniquePort();
    const int pool_ = getpid();
};

TEST_F(VirtualPortTest, WholeRecordsArePassedOnAndTheRestIsDropped) {
    TFarEnd far;
    ASSERT_TRUE(far.Serve(Name()));
    auto port = MakePort(TVirtualPort::TRole::Client);
    ASSERT_TRUE(port->SetActive(true));
    ASSERT_TRUE(WaitUntil([&] { return port->Connected(); }));

    TLinkPacket impossible = DataPacket(3, "x");
    const QByteArray badCount = [&] {
        QByteArray record = Record(impossible);
        // 300 is 0x012C, written low byte first at offsets 20 and 21.
        record[20] = char(0x2C);  // Count 300
        record[21] = char(0x01);
        return record;
    }();
    const struct {
        const char* What;
        QByteArray Message;
        std::vector<QByteArray> Delivered;
        size_t Dropped;
    } cases[] = {
        {"584 bytes: two records", Record(DataPacket(3, "ab")) + Record(DataPacket(2, "cd")), {"ab", "cd"}, 0},
        {"300 bytes: one record and a dropped rest", Record(DataPacket(3, "ef")) + QByteArray(8, 'z'), {"ef"}, 1},
        {"an impossible Count among good ones",
         Record(DataPacket(3, "gh")) + badCount + Record(DataPacket(3, "ij")),
         {"gh", "ij"},
         1},
        {"less than one record", QByteArray(291, 'q'), {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        packets.clear();
        statuses.clear();
        ASSERT_TRUE(far.Send(c.Message));
        // Both delivered packets and dropped statuses count toward the wait, since a case may
        // expect only drops.
        ASSERT_TRUE(WaitUntil([&] { return packets.size() + statuses.size() >= c.Delivered.size() + c.Dropped; }));
        // Events still posted to this thread are handled before counting, so nothing from this
        // case spills into the next one.
        QCoreApplication::sendPostedEvents();
        std::vector<QByteArray> delivered;
        for (const TLinkPacket& packet : packets)
            delivered.push_back(PacketBytes(packet));
        EXPECT_EQ(delivered, c.Delivered);
        EXPECT_EQ(Count(TVirtualPortStatus::RecordDropped), c.Dropped);
    }
}

TEST_F(VirtualPortTest, TheEchoRepeatsTheLastSentRecordAsAReceiptWithTheLastTail) {
    TFarEnd far;
    ASSERT_TRUE(far.Serve(Name()));
    auto port = MakePort(TVirtualPort::TRole::Client);
    port->SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return port->Connected(); }));
    TLinkPacket request = DataPacket(2, "request", 0x1AAA);
    request.RequestNo = 0x85;
    ASSERT_TRUE(port->SendPacket(request));
    ASSERT_TRUE(far.WaitForMessages(1));

    answerWith = true;
    // The received record has tail 0xC5 and Header2 0xABCD; the echo takes over only the tail.
    ASSERT_TRUE(far.Send(Record(DataPacket(3, "answer"), 0xC5, 0xABCD)));
    ASSERT_TRUE(far.WaitForMessages(2));
    const TPipePacket sent = Parsed(far.Messages()[0]);
    const TPipePacket echo = Parsed(far.Messages()[1]);
    EXPECT_EQ(PacketBytes(echo.Packet), "request") << "the record last sent, not the one received";
    EXPECT_EQ(echo.Packet.Kind, lpkReceipt);
    EXPECT_EQ(echo.Packet.RequestNo, 0x85);
    EXPECT_EQ(echo.Tail[0], 0xC5);
    EXPECT_EQ(sent.Tail[0], 0) << "no tail before the first record received";
    for (const TPipePacket& record : {sent, echo}) {
        // Outgoing records carry zero headers whatever the received record had, Header1 0x11111111
        // included.
        EXPECT_EQ(record.Header1, 0u);
        EXPECT_EQ(record.Header2, 0u);
    }
}

TEST_F(VirtualPortTest, AClientReconnectsUntilAServerComesAndAfterItLeaves) {
    auto port = MakePort(TVirtualPort::TRole::Client);
    ASSERT_TRUE(port->SetActive(true));
    // Two ConnectFailed statuses show that the client keeps retrying while no server exists.
    ASSERT_TRUE(WaitUntil([&] { return Count(TVirtualPortStatus::ConnectFailed) >= 2; }));
    // A send with no connection fails at once instead of being queued.
    EXPECT_FALSE(port->SendPacket(DataPacket(2, "lost")));

    TFarEnd far;
    ASSERT_TRUE(far.Serve(Name()));
    ASSERT_TRUE(WaitUntil([&] { return port->Connected(); }));
    EXPECT_EQ(Count(TVirtualPortStatus::Connected), 1u);

    far.Close();
    // Losing the server gives exactly one ServerLost, and the client then reconnects when a server
    // is served under the same name again.
    ASSERT_TRUE(WaitUntil([&] { return Count(TVirtualPortStatus::ServerLost) == 1; }));
    ASSERT_TRUE(far.Serve(Name()));
    ASSERT_TRUE(WaitUntil([&] { return Count(TVirtualPortStatus::Connected) == 2; }));
    EXPECT_TRUE(port->SendPacket(DataPacket(2, "back")));
}

TEST_F(VirtualPortTest, AServerTakesOneClientAfterAnother) {
    auto port = MakePort(TVirtualPort::TRole::Server);
    ASSERT_TRUE(port->SetActive(true));
    for (int round = 1; round <= 2; ++round) {
        TFarEnd far;
        ASSERT_TRUE(far.Connect(Name()));
        ASSERT_TRUE(WaitUntil([&] { return port->Connected(); }));
        ASSERT_TRUE(port->SendPacket(DataPacket(2, "hello")));
        ASSERT_TRUE(far.WaitForMessages(1));
        far.Close();
        ASSERT_TRUE(WaitUntil([&] { return !port->Connected(); }));
    }
    // Exactly this sequence: no other status appears while clients come and go.
    EXPECT_EQ(statuses,
              (std::vector<TVirtualPortStatus>{TVirtualPortStatus::ClientCame, TVirtualPortStatus::ClientLeft,
                                               TVirtualPortStatus::ClientCame, TVirtualPortStatus::ClientLeft}));
}

TEST_F(VirtualPortTest, NothingReachesAPortFreedWithRecordsQueued) {
    TFarEnd far;
    ASSERT_TRUE(far.Serve(Name()));
    int handled = 0;
    auto port = MakePort(TVirtualPort::TRole::Client);
    port->SetPacketHandler([&](TLinkPacket&, bool&) { ++handled; });
    port->SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return port->Connected(); }));
    // The records are sent while this thread handles no events, so anything the port reads can
    // only be queued, not handed to the handler.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(far.Send(Record(DataPacket(3, "late"))));
    // The records are read and queued for this thread, which serves no
    // events meanwhile; the port goes first.
    for (QDeadlineTimer limit(20000); far.Unread() != 0 && !limit.hasExpired();)
        QThread::msleep(1);
    ASSERT_EQ(far.Unread(), 0);
    EXPECT_EQ(handled, 0);
    // Destroying the port must drop records already queued for this thread; the posted events
    // handled next reach no handler.
    port.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(handled, 0);
}

namespace {

// The link host on the virtual port, with the far end played here.
class VirtualPortHostTest : public ::testing::Test, public THostFixture {
protected:
    // Each test gets a fresh port number with the process id as pool; PacketKind 4 and Reserve are
    // what the host puts into records it sends, as the tests below check.
    void SetUp() override {
        TVirtualPortSettings& settings = host.PortSettings().Virtual;
        settings.PortNumber = UniquePort();
        settings.PoolNumber = getpid();
        settings.PacketKind = 4;
        settings.Reserve = 0x00C0FFEE;
        host.SetReceiver([this](const TLinkPacket& packet) { received.push_back(packet); });
    }
    QString Name() {
        const TVirtualPortSettings& settings = host.PortSettings().Virtual;
        return VirtualPortPipeName(settings.PortNumber, settings.PoolNumber);
    }
    TVirtualPort* Port() {
        // nullptr when the host's current transport is not the virtual-port one, for example
        // before the port is opened.
        auto* line = dynamic_cast<TVirtualPortTransport*>(&host.Transport());
        return line ? line->Port() : nullptr;
    }
    // Opens the port of the type against a far end that is there.
    void Connect(TPortType portType, TFarEnd& end) {
        // The order differs by role: a client needs the far end serving before the port opens,
        // while a server opens first and then the far end connects to it.
        host.PortSettings().PortType = portType;
        if (portType == TPortType::VirtualClient) {
            ASSERT_TRUE(end.Serve(Name()));
        }
        ASSERT_TRUE(host.OpenPort());
        if (portType == TPortType::VirtualServer) {
            ASSERT_TRUE(end.Connect(Name()));
        }
        ASSERT_TRUE(WaitUntil([&] { return Port() && Port()->Connected(); }));
    }

    TFarEnd far;
    std::vector<TLinkPacket> received;
};

}  // namespace

TEST_F(VirtualPortHostTest, OpensWithItsNumberBeforeAnyPeerIsThere) {
    for (const TPortType portType : {TPortType::VirtualClient, TPortType::VirtualServer}) {
        SCOPED_TRACE(int(portType));
        // ClosePort first, so each port type is opened afresh rather than reusing the previous
        // one.
        host.ClosePort();
        host.PortSettings().PortType = portType;
        EXPECT_TRUE(host.OpenPort());
        EXPECT_EQ(ui.portText, QStringLiteral("Виртуальный №%1").arg(host.PortSettings().Virtual.PortNumber));
        ASSERT_TRUE(Port());
        EXPECT_EQ(Port()->PipeName(), Name());
    }
}

TEST_F(VirtualPortHostTest, ASendWithoutAPeerGivesUpAfterElevenSeconds) {
    host.PortSettings().PortType = TPortType::VirtualClient;
    env.manualClock = true;
    const uint32_t start = env.ticks;
    // Every wait adds 250 ticks, so the elapsed time passes the peer limit by at most one step:
    // hence the upper bound of kPeerWaitMs + 250.
    env.onWait = [&] { env.ticks += 250; };
    TLinkPacket packet = PacketOf(Bytes({0x02, 0x03}));
    EXPECT_FALSE(host.TransmitPacket(packet));
    EXPECT_GE(env.ticks - start, uint32_t(TVirtualPortTransport::kPeerWaitMs));
    EXPECT_LE(env.ticks - start, uint32_t(TVirtualPortTransport::kPeerWaitMs + 250));
}

TEST_F(VirtualPortHostTest, ASendWaitsForAPeerThatComesInTime) {
    // The client's connect has failed before the far end comes; its next
    // try, 300 ms later, finds it.
    host.PortSettings().PortType = TPortType::VirtualClient;
    int turns = 0;
    // The far end appears only on the 50th wait turn; more than 50 turns proves the send was still
    // waiting and still succeeded.
    env.onWait = [&] {
        if (++turns == 50)
            far.Serve(Name());
    };
    TLinkPacket packet = PacketOf(Bytes({0x02, 0x11, 0x03}));
    EXPECT_TRUE(host.TransmitPacket(packet));
    EXPECT_GT(turns, 50);
    ASSERT_TRUE(far.WaitForMessages(1));
    const TPipePacket record = Parsed(far.Messages()[0]);
    EXPECT_EQ(record.Packet.Kind, 4) << "the configured kind";
    EXPECT_EQ(record.Packet.Reserve, 0x00C0FFEEu) << "the configured reserve";
    EXPECT_EQ(PacketBytes(record.Packet), Bytes({0x02, 0x11, 0x03}));
}

TEST_F(VirtualPortHostTest, AWaitEndsWhenThePortGoesOrTheRequestIsAbortedMeanwhile) {
    const struct {
        const char* What;
        std::function<void(TLinkHost&)> During;
    } cases[] = {
        {"closed", [](TLinkHost& h) { h.ClosePort(); }},
        {"replaced",
         [](TLinkHost& h) {
             h.ClosePort();
             h.OpenPort();
         }},
        {"aborted", [](TLinkHost& h) { h.State().LinkAbort = true; }},
    };
    host.PortSettings().PortType = TPortType::VirtualClient;
    env.manualClock = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Reset each round, since the aborted case leaves LinkAbort set.
        host.State().LinkAbort = false;
        int turns = 0;
        env.onWait = [&] {
            // 100 ticks per turn and the event on turn 3: fewer than 10 turns means the wait ended
            // because of the event and not because the peer limit ran out.
            env.ticks += 100;
            if (++turns == 3)
                c.During(host);
        };
        TLinkPacket packet = PacketOf(Bytes({0x02, 0x03}));
        EXPECT_FALSE(host.TransmitPacket(packet));
        EXPECT_LT(turns, 10);
    }
}

TEST_F(VirtualPortHostTest, RecordsReachTheReceiverInTheFormItReads) {
    Connect(TPortType::VirtualClient, far);
    const QByteArray garbled = Bytes({0x02, 0xFF, 0xFF, 0x81, 0x86, 0x80, 0xC1, 0xC2, 0xC3, 0xC4, 0x03});
    const struct {
        const char* What;
        TLinkPacket Sent;
        QByteArray Delivered;
    } cases[] = {
        {"a receipt is the byte 06", DataPacket(lpkReceipt, Bytes({0x00, 0x00}), 0x1AAA), Bytes({0x06})},
        {"a frame takes the route of its record", DataPacket(lpkReceived, garbled, 0x1AAA),
         Bytes({0x02, 0x1A, 0xAA, 0x81, 0x86, 0x80, 0xC1, 0xC2, 0xC3, 0xC4, 0x03})},
        {"kind 2 as well", DataPacket(lpkReceived2, garbled, 0xA1AA),
         Bytes({0x02, 0xA1, 0xAA, 0x81, 0x86, 0x80, 0xC1, 0xC2, 0xC3, 0xC4, 0x03})},
        {"nine bytes keep their route bytes", DataPacket(lpkReceived, garbled.left(9), 0x1AAA), garbled.left(9)},
        {"a chunk that does not begin a frame keeps its bytes", DataPacket(lpkReceived, garbled.mid(1), 0x1AAA),
         garbled.mid(1)},
        {"a kind of its own passes as it came", DataPacket(77, garbled, 0x1AAA), garbled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        received.clear();
        ui.loggedPackets.clear();
        ASSERT_TRUE(far.Send(Record(c.Sent)));
        ASSERT_TRUE(WaitUntil([&] { return !received.empty(); }));
        EXPECT_EQ(PacketBytes(received[0]), c.Delivered);
        ASSERT_EQ(ui.loggedPackets.size(), 1u);
        EXPECT_EQ(ui.loggedPackets[0].second, TPacketDirection::Received);
        // The log shows the record as it came, before any route rewrite.
        EXPECT_EQ(PacketBytes(ui.loggedPackets[0].first), PacketBytes(c.Sent)) << "logged as it came";
    }
    EXPECT_EQ(far.Messages().size(), 0u) << "the receiver took them all: no echo";
}

TEST_F(VirtualPortHostTest, OutsideAnExchangeOnlyTheClientEchoesData) {
    for (const TPortType portType : {TPortType::VirtualClient, TPortType::VirtualServer}) {
        SCOPED_TRACE(int(portType));
        TFarEnd end;
        host.ClosePort();
        host.SetReceiver(nullptr);
        // A new port number for each round keeps the second Connect off the first round's pipe.
        host.PortSettings().Virtual.PortNumber = UniquePort();
        Connect(portType, end);
        TLinkPacket request = PacketOf(Bytes({0x02, 0x03}));
        ASSERT_TRUE(host.TransmitPacket(request));
        ASSERT_TRUE(end.Send(Record(DataPacket(lpkReceived, Bytes({0x02, 0x03})))));
        ASSERT_TRUE(end.Send(Record(DataPacket(lpkReceipt, Bytes({0x06})))));
        // The receipt record is never echoed; only the data record is, and only by the client.
        const size_t expected = portType == TPortType::VirtualClient ? 2 : 1;  // the request, then its echo
        ASSERT_TRUE(end.WaitForMessages(expected));
        // Pending events are handled and the count is checked again, so an extra late echo would
        // still be caught.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(end.Messages().size(), expected);
        if (portType == TPortType::VirtualClient) {
            const TPipePacket echo = Parsed(end.Messages()[1]);
            EXPECT_EQ(echo.Packet.Kind, lpkReceipt);
            EXPECT_EQ(PacketBytes(echo.Packet), Bytes({0x02, 0x03}));
        }
    }
}

TEST_F(VirtualPortHostTest, AClientReceiptIsARecordOfItsOwnAndAServerSendsNone) {
    Connect(TPortType::VirtualClient, far);
    TLinkPacket frame = PacketOf(Bytes({0x02, 0x03}));
    frame.Route = 0xA1AA;
    frame.RequestNo = 0x93;
    frame.PacketNo = 7;
    ASSERT_TRUE(host.TransmitTicket(&frame));
    ASSERT_TRUE(far.WaitForMessages(1));
    const TPipePacket receipt = Parsed(far.Messages()[0]);
    // The client sends the receipt as a record of its own: kind receipt, Last 1, the configured
    // reserve and the byte 0x06, with route, request and packet numbers copied from the frame.
    EXPECT_EQ(receipt.Packet.Kind, lpkReceipt);
    EXPECT_EQ(receipt.Packet.Last, 1);
    EXPECT_EQ(receipt.Packet.Reserve, 0x00C0FFEEu);
    EXPECT_EQ(PacketBytes(receipt.Packet), Bytes({0x06}));
    EXPECT_EQ(receipt.Packet.Route, 0xA1AA);
    EXPECT_EQ(receipt.Packet.RequestNo, 0x93);
    EXPECT_EQ(receipt.Packet.PacketNo, 7);

    host.ClosePort();
    host.PortSettings().PortType = TPortType::VirtualServer;
    ASSERT_TRUE(host.OpenPort());
    // The server reports success even though it sends no receipt.
    EXPECT_TRUE(host.TransmitTicket(&frame));
}

TEST_F(VirtualPortHostTest, EveryRecordSentIsLoggedAndKindAndReserveOfTheCallerStay) {
    Connect(TPortType::VirtualClient, far);
    TLinkPacket packet = PacketOf(Bytes({0x02, 0x03}));
    packet.Kind = 9;
    packet.Reserve = 77;
    ASSERT_TRUE(host.TransmitPacket(packet));
    ASSERT_EQ(ui.loggedPackets.size(), 1u);
    EXPECT_EQ(ui.loggedPackets[0].second, TPacketDirection::Sent);
    // The caller's Kind 9 and Reserve 77 are kept rather than replaced by the configured 4 and
    // 0x00C0FFEE, and the record is logged once as Sent.
    EXPECT_EQ(ui.loggedPackets[0].first.Kind, 9);
    ASSERT_TRUE(far.WaitForMessages(1));
    EXPECT_EQ(Parsed(far.Messages()[0]).Packet.Reserve, 77u);
}

TEST_F(VirtualPortHostTest, ADroppedRecordIsLoggedAndABrokenLineEndsTheRequest) {
    Connect(TPortType::VirtualClient, far);
    QByteArray badCount = Record(DataPacket(lpkReceived, Bytes({0x02})));
    // 300 is 0x012C, written low byte first, which is more than the 256 data bytes.
    badCount[20] = char(0x2C);  // Count 300
    badCount[21] = char(0x01);
    ASSERT_TRUE(far.Send(badCount));
    ASSERT_TRUE(WaitUntil([&] { return !ui.logs.empty(); }));
    // The dropped record shows up only as a log line; the receiver gets nothing.
    EXPECT_TRUE(ui.logs.back().second.contains(QStringLiteral("Виртуальный порт: отброшена")));
    EXPECT_TRUE(received.empty());

    // The far end's modem reports the line gone (a line event of kind 9).
    host.SetModemLineCheck([&](const TLinkPacket& packet) {
        // The hook sees each incoming record; a kind-9 record marks the line broken, and the host
        // then sets LineLost, aborts the request and logs the break.
        if (packet.Kind == 9)
            host.GetModemSettings()->ModemState = msLineBroken;
    });
    ASSERT_TRUE(far.Send(Record(DataPacket(9, Bytes({0x00})))));
    ASSERT_TRUE(WaitUntil([&] { return host.State().LineLost; }));
    EXPECT_TRUE(host.GetAbort());
    EXPECT_TRUE(ui.logs.back().second.endsWith(QStringLiteral(": Разрыв телефонного соединения")));
    EXPECT_TRUE(received.empty());
}
