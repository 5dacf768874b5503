// Port type 3 over the stand-in client library (tools/comserver-standin),
// which plays the server towards a TCP peer of the test: the blocks handed
// to the library, the subscriptions per exchange, the reconnect on -103,
// the callbacks from the library's thread, and libraries that are missing
// or lack an entry point.
#include "HostTestSupport.h"

#include "ChildProcess.h"
#include "NonRegularFiles.h"

#include "FrameCodec.h"
#include "host/ComServerTransport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Paths to the two client libraries come from build macros; the second is the one the last test
// uses, where opening succeeds but no SendPacket call is ever made.
const QString kStandIn = QStringLiteral(STANDIN_LIBRARY);
const QString kStandInWithoutSend = QStringLiteral(STANDIN_NOSEND_LIBRARY);

// A frame as the controller would send it on route: 02, the route high byte
// first, filler above 0x7F, 03.
QByteArray FrameOn(uint16_t route, int size = 8) {
    // The whole frame is filled with 0x90 first, then the ends and route are written over it;
    // FrameOn(0x7531) gives 02 75 31 90 90 90 90 03. A size below 4 would let the closing 03
    // overwrite route bytes.
    QByteArray frame(size, char(0x90));
    frame[0] = 0x02;
    frame[1] = char(route >> 8);
    frame[2] = char(route & 0xFF);
    frame[size - 1] = 0x03;
    return frame;
}

// The count is written separately from the bytes, so a test can build blocks whose count lies.
// Block({1, 2}, -2) gives FE FF FF FF 01 02.
QByteArray Block(const QByteArray& bytes, int32_t count) {
    QByteArray block(4, '\0');
    qToLittleEndian<int32_t>(count, block.data());
    return block + bytes;
}

class ComServer : public ::testing::Test, public THostFixture {
protected:
    ComServer() {
        qputenv("COMSERVER_STANDIN_LOG", dir.filePath("standin.jsonl").toUtf8());
        qputenv("COMSERVER_STANDIN_READY_MS", "0");
        qputenv("COMSERVER_STANDIN_SEND", "");
        host.PortSettings().PortType = TPortType::ComServer;
        host.PortSettings().ComServer = {QStringLiteral("127.0.0.1:%1").arg(peer.Port()), 0, kStandIn};
        // The thread is recorded next to each packet so a test can check that delivery happens on
        // the main thread and not on the library's thread.
        host.SetReceiver([this](const TLinkPacket& packet) {
            received.push_back(packet);
            receiverThreads.push_back(QThread::currentThread());
        });
    }
    // ClosePort also runs inside the loop tests, so it is called again here after a port is
    // already closed.
    ~ComServer() override { host.ClosePort(); }

    // Opens the port and takes the stand-in's connection.
    void Connect() {
        // A failed ASSERT here returns only from Connect, not from the test, and line then stays
        // null.
        ASSERT_TRUE(host.OpenPort());
        line = peer.Accept();
        ASSERT_NE(line, nullptr);
    }

    bool Send(uint16_t route, uint8_t kind = lpkRequest) {
        // The frame takes its route through ReverseAddressDigits while Route keeps the value
        // given. The tests expect Send(0x1357) to subscribe as "AddAbonent 7531".
        TLinkPacket packet = PacketOf(FrameOn(ReverseAddressDigits(route)));
        packet.Route = route;
        packet.Kind = kind;
        // These fixed numbers make each request a single packet of its exchange.
        packet.RequestNo = 0x81;
        packet.PacketNo = 1;
        packet.Last = 1;
        return host.TransmitPacket(packet);
    }

    // The stand-in's calls so far ("SendPacket", "AddAbonent 7531" ...).
    QStringList Calls() const {
        // The whole log is reread on each call, so the list reflects every call made up to now; a
        // missing log yields an empty list.
        QFile file(dir.filePath(logName));
        QStringList calls;
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event.isEmpty() || event.value("call") == "Client0IsReadyForUser")
                continue;
            QString call = event.value("call").toString();
            if (event.contains("route"))
                call += " " + event.value("route").toString();
            if (event.contains("result"))
                call += " " + QString::number(event.value("result").toInt() < 0 ? event.value("result").toInt() : 0);
            calls << call;
        }
        return calls;
    }

    // The prefix is anchored but not escaped, so "DeleteAbonent 8765" matches only that route.
    QStringList CallsNamed(const QString& prefix) const { return Calls().filter(QRegularExpression("^" + prefix)); }

    // Hands a block to the library's registered callback from its own thread.
    static void CallBack(const QByteArray* block) {
        // RTLD_NOLOAD only finds the library the host has already loaded, so this must follow
        // Connect. The dlclose then drops just this extra reference.
        void* library = dlopen(QFile::encodeName(kStandIn).constData(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        auto call = reinterpret_cast<void (*)(const uint8_t*)>(dlsym(library, "ComServerStandInCallBack"));
        call(block ? reinterpret_cast<const uint8_t*>(block->constData()) : nullptr);
        dlclose(library);
    }

    // Declared before the fixture's constructor body uses it for the log path. logName is changed
    // per case by the reconnect test.
    QTemporaryDir dir;
    QString logName = QStringLiteral("standin.jsonl");
    TTcpPeer peer;
    // Comes from QTcpServer::nextPendingConnection, so the server owns it.
    QTcpSocket* line = nullptr;
    std::vector<TLinkPacket> received;
    std::vector<QThread*> receiverThreads;
};

}  // namespace

// The block is the count in four little-endian bytes, then the data, then RequestNo, PacketNo and
// Last: 04 00 00 00 | 02 13 57 03 | 85 02 01.
TEST(ComServerBlocks, SendBlockCarriesCountDataAndNumbers) {
    TLinkPacket packet = PacketOf(Bytes({0x02, 0x13, 0x57, 0x03}));
    packet.RequestNo = 0x85;
    packet.PacketNo = 2;
    packet.Last = 1;
    EXPECT_EQ(ComServerSendBlock(packet), Bytes({4, 0, 0, 0, 0x02, 0x13, 0x57, 0x03, 0x85, 2, 1}));
}

TEST(ComServerBlocks, ReceiveBlocksOutOfRangeAreRefused) {
    const QByteArray two = Block(Bytes({0x06, 0x07}), 2);
    EXPECT_EQ(ComServerBlockBytes(reinterpret_cast<const uint8_t*>(two.constData())), Bytes({0x06, 0x07}));
    EXPECT_FALSE(ComServerBlockBytes(nullptr));
    // A negative count, the most negative one and one past kMaxComServerBlock are each refused, as
    // is a null block.
    for (const int32_t count : {-1, int32_t(INT32_MIN), kMaxComServerBlock + 1}) {
        SCOPED_TRACE(count);
        const QByteArray block = Block({}, count);
        EXPECT_FALSE(ComServerBlockBytes(reinterpret_cast<const uint8_t*>(block.constData())));
    }
}

TEST(ComServerBlocks, LongBlocksGoOnInRecordsOf255) {
    const struct {
        int size;
        std::vector<int> counts;
    } cases[] = {{0, {0}}, {1, {1}}, {256, {256}}, {257, {255, 2}}, {600, {255, 255, 90}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray bytes(c.size, '\0');
        // Each byte is its own index mod 256, so comparing the joined records also checks their
        // order.
        for (int i = 0; i < c.size; ++i)
            bytes[i] = char(i);
        std::vector<int> counts;
        QByteArray joined;
        for (const TLinkPacket& record : ComServerRecords(bytes)) {
            EXPECT_EQ(record.Kind, lpkReceived);
            EXPECT_EQ(record.Last, 1);
            counts.push_back(record.Count);
            joined += PacketBytes(record);
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(joined, bytes);
    }
}

TEST_F(ComServer, OpensInTheLibrarysOrderWithTheMainWindowDisabledWhileWaiting) {
    // With a 200 ms ready delay the host has to wait; onWait samples whether the main window is
    // enabled at each wait, and every sample must be false.
    qputenv("COMSERVER_STANDIN_READY_MS", "200");
    std::vector<bool> enabledWhileWaiting;
    env.onWait = [&] { enabledWhileWaiting.push_back(ui.hostEnabled); };
    Connect();
    EXPECT_EQ(ui.portText, QStringLiteral("СОМ-сервер (1)"));
    EXPECT_EQ(Calls().join(", "),
              QStringList({"OpenComPorts", "SetClientName", "SetPacketHandle", "SetMessageHandle"}).join(", "));
    ASSERT_FALSE(enabledWhileWaiting.empty());
    EXPECT_EQ(std::count(enabledWhileWaiting.begin(), enabledWhileWaiting.end(), true), 0);
    EXPECT_TRUE(ui.hostEnabled);
}

// Three requests in one exchange subscribe the answer route once. Ending the exchange with busy
// true then false releases it, and the next request subscribes again, making two AddAbonent calls.
TEST_F(ComServer, AnExchangeSubscribesItsAnswerRouteOnceAndReleasesItAtTheEnd) {
    Connect();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Send(0x1357));
    EXPECT_EQ(CallsNamed("AddAbonent").join(", "), QStringLiteral("AddAbonent 7531"));
    host.SetBusy(true);
    host.SetBusy(false);
    EXPECT_EQ(CallsNamed("DeleteAbonent").join(", "), QStringLiteral("DeleteAbonent 7531"));
    ASSERT_TRUE(Send(0x1357));
    EXPECT_EQ(CallsNamed("AddAbonent").size(), 2);
}

// A repeated dial to the same route subscribes once. A hang-up on another route releases 4321 and
// subscribes 8765, and that route is released only by HangUp, not at the end of the exchange.
TEST_F(ComServer, DialCommandsKeepOneDialOutRoute) {
    Connect();
    ASSERT_TRUE(Send(0x1234, lpkDial));
    ASSERT_TRUE(Send(0x1234, lpkDial));
    ASSERT_TRUE(Send(0x5678, lpkHangUp));
    EXPECT_EQ(Calls().filter(QRegularExpression("Abonent")).join(", "),
              QStringLiteral("AddAbonent 4321, DeleteAbonent 4321, AddAbonent 8765"));
    host.SetBusy(false);  // the dial-out route outlives the exchange
    EXPECT_TRUE(CallsNamed("DeleteAbonent 8765").isEmpty());
    host.HangUp();
    EXPECT_EQ(CallsNamed("DeleteAbonent 8765").size(), 1);
}

TEST_F(ComServer, ReconnectAskedOnceRecoversTwiceFails) {
    const struct {
        const char* script;
        bool sent;
    } cases[] = {{"-103", true}, {"-103,-103", false}, {"-5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case gets its own log, so counts do not carry over from the case before; ClosePort
        // at the end makes the next Connect open anew.
        qputenv("COMSERVER_STANDIN_LOG", dir.filePath(QStringLiteral("%1.jsonl").arg(c.script)).toUtf8());
        logName = QStringLiteral("%1.jsonl").arg(c.script);
        qputenv("COMSERVER_STANDIN_SEND", c.script);
        Connect();
        EXPECT_EQ(Send(0x1357), c.sent);
        const QStringList sends = CallsNamed("SendPacket");
        EXPECT_EQ(sends.size(), QString(c.script).startsWith("-103") ? 2 : 1);
        EXPECT_EQ(CallsNamed("OpenComPorts").size(), sends.size());
        host.ClosePort();
    }
}

TEST_F(ComServer, SubscribedAnswersReachTheReceiverOnTheMainThread) {
    Connect();
    ASSERT_TRUE(Send(0x1357));
    const QByteArray answers = FrameOn(0x2222) + Bytes({0x06}) + FrameOn(0x7531, 600);
    ASSERT_EQ(line->write(answers), answers.size());
    line->flush();
    ASSERT_TRUE(WaitUntil([&] { return received.size() >= 3; }));
    std::vector<int> counts;
    for (const TLinkPacket& packet : received)
        counts.push_back(packet.Count);
    EXPECT_EQ(counts, std::vector<int>({255, 255, 90}));
    for (QThread* thread : receiverThreads)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(ui.Raw("RX"), FrameOn(0x7531, 600));
    EXPECT_EQ(CallsNamed("dropped").size(), 1);
}

TEST_F(ComServer, BadCallbacksAndCallbacksAfterCloseAreDropped) {
    Connect();
    const QByteArray good = Block(Bytes({0x02, 0x75, 0x31, 0x03}), 4);
    const QByteArray negative = Block(Bytes({1, 2}), -2);
    const QByteArray huge = Block({}, kMaxComServerBlock + 1);
    // A null block, a negative count and an oversize count are each dropped; only the good block
    // gets through, by a queued call to the main thread.
    CallBack(nullptr);
    CallBack(&negative);
    CallBack(&huge);
    CallBack(&good);
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(PacketBytes(received[0]), Bytes({0x02, 0x75, 0x31, 0x03}));

    // One queued before the close, one made after it: neither arrives.
    CallBack(&good);
    host.ClosePort();
    CallBack(&good);
    // Two passes give any queued delivery a chance to run, so a count still at 1 shows neither
    // callback arrived.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(ComServer, ALibraryThatCannotBeLoadedFailsTheOpenNamingIt) {
    // An empty path, a bare file name and a missing file each fail the open with exactly one error
    // quoting the path, and leave Send failing.
    for (const QString& path : {QString(), QStringLiteral("libcomserver-standin.so"), dir.filePath("missing.so")}) {
        SCOPED_TRACE(path.toStdString());
        ui.errors.clear();
        host.PortSettings().ComServer.ClientLibrary = path;
        EXPECT_FALSE(host.OpenPort());
        EXPECT_FALSE(host.PortOpen());
        ASSERT_EQ(ui.errors.size(), 1u);
        EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("\"%1\"").arg(path)));
        EXPECT_FALSE(Send(0x1357));
    }
}

// The loader opens by name and would wait for ever on a FIFO: each open runs
// in a child with a time limit, so a wait fails the test.
TEST_F(ComServer, ALibraryThatIsNoRegularFileIsRefusedAtOnce) {
    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.tag) + ".so");
        ASSERT_TRUE(MakeNonRegularFile(path, c.kind));
        host.PortSettings().ComServer.ClientLibrary = path;
        // The child reports "opened" or "not opened" and then its errors. Exactly two lines means
        // exactly one error, and the 20000 ms limit turns a hang into a failed run.
        const TChildRun run = RunInChild(
            [&] {
                ui.errors.clear();
                QStringList lines{host.OpenPort() ? "opened" : "not opened"};
                return lines + QStringList(ui.errors.begin(), ui.errors.end());
            },
            {std::nullopt, 20000});
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        ASSERT_EQ(run.Lines.size(), 2);
        EXPECT_EQ(run.Lines[0], "not opened");
        EXPECT_TRUE(run.Lines[1].contains(QStringLiteral("\"%1\"").arg(path))) << run.Lines[1].toStdString();
    }
}

// The tests judge the stand-in by its log: one it cannot keep stops the
// program there and then, rather than leave calls out of the log. Each open
// runs in a child, which the stop ends.
TEST_F(ComServer, AStandInThatCannotKeepItsLogStopsTheProgram) {
    struct TCase {
        const char* name;
        QString log;
        std::optional<rlim_t> fileSizeBytes;
    };
    const TCase cases[] = {
        {"no folder for the log", dir.filePath(QStringLiteral("missing/standin.jsonl")), std::nullopt},
        {"a full disk", dir.filePath(QStringLiteral("full.jsonl")), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("COMSERVER_STANDIN_LOG", QFile::encodeName(c.log));
        const TChildRun run = RunInChild([&] { return QStringList{host.OpenPort() ? "opened" : "not opened"}; },
                                         {c.fileSizeBytes, 20000});
        EXPECT_FALSE(run.Ended) << run.Lines.join(' ').toStdString();
        EXPECT_TRUE(run.Failure.startsWith(QStringLiteral("the child ended with status"))) << run.Failure.toStdString();
    }
}

TEST_F(ComServer, AnEntryPointMissingFailsOnlyItsCalls) {
    host.PortSettings().ComServer.ClientLibrary = kStandInWithoutSend;
    Connect();
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_FALSE(Send(0x1357));
    EXPECT_TRUE(CallsNamed("SendPacket").isEmpty());
}
