// The host's TCP/IP transport against a real peer on 127.0.0.1.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class TcpHostTest : public ::testing::Test, public THostFixture {
protected:
    void SetUp() override {
        // ASSERT_TRUE in SetUp stops the test before its body runs, so a peer that failed to
        // listen shows up here and not as a failed connect later.
        ASSERT_TRUE(peer.server.isListening());
        host.PortSettings().PortType = TPortType::Tcp;
        host.PortSettings().Net = {QStringLiteral("127.0.0.1"), peer.Port()};
        // The receiver only appends, so received keeps every packet in delivery order and
        // ReceivedBytes can rebuild the stream from it.
        host.SetReceiver([this](const TLinkPacket& packet) { received.push_back(packet); });
    }

    // Opens the host's port and takes the peer's side of the connection.
    QTcpSocket* Connect() {
        // On a failed open this returns nullptr without calling Accept, so callers only need to
        // check for nullptr.
        if (!host.OpenPort())
            return nullptr;
        return peer.Accept();
    }

    // Chunk boundaries are lost in the concatenation but order is kept, so tests compare the
    // stream whatever the read sizes were.
    QByteArray ReceivedBytes() const {
        QByteArray all;
        for (const auto& packet : received)
            all += PacketBytes(packet);
        return all;
    }

    // Bytes the peer gets up to and including the marker byte the test sends
    // after them, so that "nothing was sent" is seen without waiting it out.
    QByteArray PeerBytesUpToMarker(QTcpSocket* line) {
        TLinkPacket marker = PacketOf(QByteArray("M"));
        EXPECT_TRUE(host.TransmitPacket(marker));
        QByteArray data;
        WaitUntil([&] {
            // The bytes can arrive over several reads, so they are gathered until the last one is
            // the marker; TCP keeps order on one connection, so everything the host wrote before
            // the marker is already in data.
            data += line->readAll();
            return data.endsWith('M');
        });
        return data;
    }

    TTcpPeer peer;
    std::vector<TLinkPacket> received;
};

TEST_F(TcpHostTest, OpensShowsTheTargetAndSendsThePacketBytes) {
    QTcpSocket* line = Connect();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(ui.portText, QStringLiteral("TCP/IP 127.0.0.1 (%1)").arg(peer.Port()));
    EXPECT_TRUE(host.PortOpen());

    // The frame holds bytes above 0x7F, CR, LF and 0x11/0x13, so the exact comparisons below show
    // none of them is altered or escaped, either on the wire or in the TX log.
    const QByteArray frame = Bytes({0x02, 0x1A, 0xAA, 0x82, 0x81, 0x80, 0x11, 0x13, 0x0D, 0x0A, 0x03});
    TLinkPacket packet = PacketOf(frame);
    ASSERT_TRUE(host.TransmitPacket(packet));
    EXPECT_EQ(TTcpPeer::ReadAtLeast(line, frame.size()), frame);
    EXPECT_EQ(ui.Raw(QStringLiteral("TX")), frame);
}

TEST_F(TcpHostTest, ReceivedBytesReachTheReceiverInOrderInChunksOfAtMost255) {
    QTcpSocket* line = Connect();
    ASSERT_NE(line, nullptr);
    QByteArray block;
    // i % 251 gives the values 0..250 again and again, a cycle that does not line up with 255-byte
    // chunks, so a lost or repeated chunk changes the content.
    for (int i = 0; i < 600; ++i)
        block.append(static_cast<char>(i % 251));
    ASSERT_EQ(line->write(block), block.size());

    ASSERT_TRUE(WaitUntil([&] { return ReceivedBytes().size() >= block.size(); }));
    EXPECT_EQ(ReceivedBytes(), block);
    for (const auto& packet : received) {
        EXPECT_LE(packet.Count, 255);
        EXPECT_EQ(packet.Kind, lpkReceived);
        EXPECT_EQ(packet.Last, 1);
    }
    // With a single read, 600 bytes split as 255 + 255 + 90; with several reads the split depends
    // on the read sizes, so then only the 255 limit is checked.
    if (ui.rawBlocks.size() == 1) {  // the whole block came in one read
        ASSERT_EQ(received.size(), 3u);
        EXPECT_EQ(received[0].Count, 255);
        EXPECT_EQ(received[1].Count, 255);
        EXPECT_EQ(received[2].Count, 90);
    }
}

TEST_F(TcpHostTest, OnlineMarkerOverTwoReadsIsAnsweredOnTheSocket) {
    QTcpSocket* line = Connect();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->write(Bytes({0x02, 0xEE})), 2);
    // Waiting until both bytes are logged as RX makes the second write reach the host as a
    // separate read, which splits the marker across two reads.
    ASSERT_TRUE(WaitUntil([&] { return ui.Raw(QStringLiteral("RX")).size() == 2; }));
    ASSERT_EQ(line->write(Bytes({0x38, 0x03, 0x02, 0x33, 0x03})), 5);
    // A countdown shows that the host has handled the second read, so the answer is already on the
    // wire ahead of the marker byte sent next.
    ASSERT_TRUE(WaitUntil([&] { return !ui.countdowns.empty(); }));

    EXPECT_EQ(PeerBytesUpToMarker(line), Bytes({0x06, 0x02, 0xEE, 0x39, 0x03}) + "M");
    // Only the two bytes of the first read reach the receiver; the marker bytes of the second read
    // do not.
    EXPECT_EQ(ReceivedBytes(), Bytes({0x02, 0xEE}));
    EXPECT_TRUE(ui.readyIndicator);
}

TEST_F(TcpHostTest, WithoutReceiverEachEndOfFrameGetsOneReceipt) {
    host.SetReceiver(nullptr);
    QTcpSocket* line = Connect();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->write(Bytes({0x02, 0x1A, 0x03, 0x02, 0x2B, 0x03})), 6);
    // All six bytes must be handled before the marker goes out, or the receipts could come after
    // the 'M' and the comparison would fail.
    ASSERT_TRUE(WaitUntil([&] { return ui.Raw(QStringLiteral("RX")).size() == 6; }));
    EXPECT_EQ(PeerBytesUpToMarker(line), Bytes({0x06, 0x06}) + "M");
}

TEST_F(TcpHostTest, ReceiptsOffSendsNothingAndSucceeds) {
    host.PortSettings().ReceiptsOff = true;
    QTcpSocket* line = Connect();
    ASSERT_NE(line, nullptr);
    TLinkPacket frame = PacketOf(Bytes({0x02, 0x03}));
    // With ReceiptsOff, both a frame and nullptr report success, yet the peer sees only the
    // marker.
    EXPECT_TRUE(host.TransmitTicket(&frame));
    EXPECT_TRUE(host.TransmitTicket(nullptr));
    EXPECT_EQ(PeerBytesUpToMarker(line), QByteArray("M"));
}

TEST_F(TcpHostTest, ReceiptIsTheSingleByteSix) {
    QTcpSocket* line = Connect();
    ASSERT_NE(line, nullptr);
    TLinkPacket frame = PacketOf(Bytes({0x02, 0x03}));
    EXPECT_TRUE(host.TransmitTicket(&frame));
    // The explicit length 2 keeps the two-character literal exact: the receipt byte, then the
    // marker.
    EXPECT_EQ(PeerBytesUpToMarker(line), QByteArray("\x06M", 2));
}

TEST_F(TcpHostTest, SendAfterThePeerDroppedTheLineConnectsAgain) {
    QTcpSocket* first = Connect();
    ASSERT_NE(first, nullptr);
    first->close();
    // The host has to notice the peer's close on its own; the later send then opens a fresh
    // connection, which the peer accepts as second.
    ASSERT_TRUE(WaitUntil([&] { return !host.PortOpen(); }));
    EXPECT_TRUE(ui.errors.empty());  // a closed line is no error

    TLinkPacket packet = PacketOf(QByteArray("again"));
    ASSERT_TRUE(host.TransmitPacket(packet));
    QTcpSocket* second = peer.Accept();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TTcpPeer::ReadAtLeast(second, 5), QByteArray("again"));
}

TEST_F(TcpHostTest, SendAfterAConnectErrorConnectsAgain) {
    quint16 deadPort = 0;
    {
        // The server is destroyed at the end of the block, so deadPort has no listener and a
        // connect to it is refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        deadPort = closed.serverPort();
    }
    host.PortSettings().Net.IPPort = deadPort;
    TLinkPacket packet = PacketOf(QByteArray("first"));
    EXPECT_FALSE(host.TransmitPacket(packet));
    EXPECT_FALSE(host.PortOpen());
    // The failed send leaves the port closed, so the next send has to connect from scratch, this
    // time to the live peer.
    EXPECT_EQ(ui.errors.size(), 1u);  // the socket reports the refused connect

    host.PortSettings().Net.IPPort = peer.Port();
    packet = PacketOf(QByteArray("second"));
    ASSERT_TRUE(host.TransmitPacket(packet));
    QTcpSocket* line = peer.Accept();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(TTcpPeer::ReadAtLeast(line, 6), QByteArray("second"));
}

TEST_F(TcpHostTest, ReleasedPortIsClosedAndReopenedOnTheNextSend) {
    QTcpSocket* first = Connect();
    ASSERT_NE(first, nullptr);
    host.ClosePort();
    EXPECT_FALSE(host.PortOpen());
    // ClosePort clears the port text at once, but the peer sees the disconnect only later, hence
    // the wait.
    EXPECT_EQ(ui.portText, QString());
    EXPECT_TRUE(WaitUntil([&] { return first->state() != QAbstractSocket::ConnectedState; }));

    TLinkPacket packet = PacketOf(QByteArray("x"));
    ASSERT_TRUE(host.TransmitPacket(packet));
    EXPECT_NE(peer.Accept(), nullptr);
}

// A loopback listener whose accept queue is full, so that a further connect
// neither completes nor fails: it hangs until given up.
class THangingListener {
public:
    // The address keeps port 0, so bind takes a free loopback port; getsockname reads it back, and
    // length serves as both its input and its output size.
    THangingListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The fillers are non-blocking, so the constructor does not wait on their connects; with
        // backlog 0 and nothing ever accepted, the queue stays full.
        for (int& filler : fillers_) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
        }
    }
    ~THangingListener() {
        // The fillers are closed before the listener, and all of them are released when a test
        // case ends.
        for (const int filler : fillers_)
            ::close(filler);
        ::close(listener_);
    }
    quint16 Port() const { return port_; }

private:
    int listener_ = -1;
    int fillers_[2] = {-1, -1};
    quint16 port_ = 0;
};

// endTheWait installs an env.onWait hook that runs while the host waits on the hanging connect;
// expectedOpen is what OpenPort and PortOpen must then report.
struct ConnectWaitCase {
    const char* name;
    std::function<void(TcpHostTest&)> endTheWait;
    bool expectedOpen;
};

class TcpConnectWait : public TcpHostTest, public ::testing::WithParamInterface<ConnectWaitCase> {};

TEST_P(TcpConnectWait, EndsWithoutTheConnection) {
    THangingListener listener;
    host.PortSettings().Net.IPPort = listener.Port();
    GetParam().endTheWait(*this);

    EXPECT_EQ(host.OpenPort(), GetParam().expectedOpen);
    EXPECT_EQ(host.PortOpen(), GetParam().expectedOpen);
    // None of the three ways of ending the wait counts as an error.
    EXPECT_TRUE(ui.errors.empty());
    if (GetParam().expectedOpen) {
        // The connect goes on; until it completes nothing can be sent.
        EXPECT_EQ(ui.portText, QStringLiteral("TCP/IP 127.0.0.1 (%1)").arg(listener.Port()));
        TLinkPacket packet = PacketOf(QByteArray("x"));
        EXPECT_FALSE(host.TransmitPacket(packet));
        EXPECT_FALSE(host.PortOpen());  // the next send connects afresh
    }
}

// Setting LinkClosing and timing out leave the port open; terminating does not. The name lambda
// turns each case's name into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(
    Causes, TcpConnectWait,
    ::testing::Values(
        ConnectWaitCase{"Closing", [](TcpHostTest& t) { t.env.onWait = [&t] { t.host.State().LinkClosing = true; }; },
                        true},
        ConnectWaitCase{"Terminating", [](TcpHostTest& t) { t.env.onWait = [&t] { t.env.SetTerminating(true); }; },
                        false},
        ConnectWaitCase{"TimeOut",
                        [](TcpHostTest& t) {
                            // With the manual clock, time moves only in the hook, 1000 ticks per
                            // wait, until the host's connect limit is passed.
                            t.env.manualClock = true;
                            t.env.onWait = [&t] { t.env.ticks += 1000; };
                        },
                        true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
