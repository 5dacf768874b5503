// The eight exports as a program of the family uses them, through tubelink.h
// and libtubelink.so: bad arguments, handles, buffer sizes, connecting,
// serving clients one after another, and the independent Python peer.
#include "PipeTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

class TubelinkExports : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

}  // namespace

// The setup makes one served name with two instances and two clients, giving the handles the cases
// need: a live client, a handle already closed, and secondInstance, which the cases treat as a
// server still listening. bufSize starts at -7 so that the later check proves the connect
// overwrote it.
TEST_F(TubelinkExports, BadArgumentsAreRefusedWithoutHarm) {
    const std::string served = UniqueName("served");
    const int32_t server = CreatePipeChannel(ServerParams(served.c_str(), nullptr));
    const int32_t secondInstance = CreatePipeChannel(ServerParams(served.c_str(), nullptr));
    ASSERT_GT(server, 0);
    int32_t bufSize = -7;
    // The server was made with buffer size 0, so the size this connect reports is the library's
    // default.
    const int32_t client = ConnectNow(ClientParams(served.c_str(), nullptr), &bufSize);
    ASSERT_GT(client, 0);
    const int32_t closed = ConnectNow(ClientParams(served.c_str(), nullptr));
    ASSERT_TRUE(ClosePipeChannel(closed));

    // The 99 characters are meant to be longer than any accepted name. server_ and clientOn widen
    // every result to int64_t, so one table can hold calls whose return types differ.
    const std::string tooLong(99, 'n');
    const auto server_ = [](const char* name, int32_t size) {
        TPipeChannelParams params = ServerParams(name, nullptr, size);
        return int64_t(CreatePipeChannel(params));
    };
    const auto clientOn = [](const char* name, const char* machine) {
        TPipeChannelParams params = ClientParams(name, nullptr);
        params.ServerName = machine;
        return int64_t(ConnectToPipeChannel(params, nullptr));
    };
    // This is a valid one-byte buffer for the write cases, so in each case only the handle,
    // pointer or length under test is wrong.
    const char byte = 1;
    // Each case names itself for SCOPED_TRACE and defers its call until the loop runs it. It also
    // gives the expected failure value: -1 for creating and connecting, and 0 (false) for writing,
    // closing and looking up a system handle. UseMessageQueueToNotify is expected to report 1 even
    // for a negative first argument.
    struct TCase {
        const char* What;
        std::function<int64_t()> Call;
        int64_t Expected;
    } cases[] = {
        {"server: null name", [&] { return server_(nullptr, 0); }, -1},
        {"server: empty name", [&] { return server_("", 0); }, -1},
        {"server: overlong name", [&] { return server_(tooLong.c_str(), 0); }, -1},
        {"server: no UTF-8", [&] { return server_("bad\xff", 0); }, -1},
        {"server: negative buffer", [&] { return server_("size-neg", -1); }, -1},
        {"server: buffer beyond one message", [&] { return server_("size-big", 131073); }, -1},
        {"client: null name", [&] { return clientOn(nullptr, nullptr); }, -1},
        {"client: another machine", [&] { return clientOn(served.c_str(), "otherhost"); }, -1},
        {"client: no server", [&] { return clientOn("nobody-serves-this", "."); }, -1},
        {"Ex client: no UTF-8", [&] { return int64_t(ConnectToPipeChannelEx(ClientParams("\xc3", nullptr), nullptr)); },
         -1},
        {"write: handle 0", [&] { return int64_t(PipeWrite(0, &byte, 1)); }, 0},
        {"write: handle -1", [&] { return int64_t(PipeWrite(-1, &byte, 1)); }, 0},
        {"write: closed handle", [&] { return int64_t(PipeWrite(closed, &byte, 1)); }, 0},
        {"write: unknown handle", [&] { return int64_t(PipeWrite(999999, &byte, 1)); }, 0},
        {"write: null buffer", [&] { return int64_t(PipeWrite(client, nullptr, 5)); }, 0},
        {"write: negative length", [&] { return int64_t(PipeWrite(client, &byte, -1)); }, 0},
        {"write: nothing", [&] { return int64_t(PipeWrite(client, &byte, 0)); }, 0},
        {"write: to a listening server", [&] { return int64_t(PipeWrite(secondInstance, &byte, 1)); }, 0},
        {"close: handle 0", [&] { return int64_t(ClosePipeChannel(0)); }, 0},
        {"close: handle -1", [&] { return int64_t(ClosePipeChannel(-1)); }, 0},
        {"close: twice", [&] { return int64_t(ClosePipeChannel(closed)); }, 0},
        {"close: unknown", [&] { return int64_t(ClosePipeChannel(999999)); }, 0},
        {"system handle: 0", [&] { return int64_t(GetAPIHandleByUserHandle(0)); }, 0},
        {"system handle: closed", [&] { return int64_t(GetAPIHandleByUserHandle(closed)); }, 0},
        {"system handle: unknown", [&] { return int64_t(GetAPIHandleByUserHandle(999999)); }, 0},
        {"message queue", [&] { return int64_t(UseMessageQueueToNotify(-5, 123456)); }, 1},
    };
    // '\xff' never occurs in UTF-8, and '\xc3' opens a two-byte sequence that the string ends
    // before completing. The "no server" case passes "." as the machine and is expected to fail
    // only because nothing serves that name, whereas "otherhost" is refused for the machine
    // itself.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Call(), c.Expected);
    }
    EXPECT_EQ(bufSize, 65535) << "a buffer size of 0 gives 65535";
    // These checks run after all the cases, which wrote to and closed bad handles. The live
    // handles must still have system handles, and each must close exactly once.
    EXPECT_GT(GetAPIHandleByUserHandle(server), 0);
    EXPECT_GT(GetAPIHandleByUserHandle(client), 0);
    EXPECT_TRUE(ClosePipeChannel(client));
    EXPECT_TRUE(ClosePipeChannel(secondInstance));
    EXPECT_TRUE(ClosePipeChannel(server));
}

// ServerParams gives a server with no callbacks. Setting only the Object half of the read and
// connected methods leaves each with an object but no function to call. The server must take the
// three bytes without calling anything, and its close must still reach the client as a gone
// notice.
TEST_F(TubelinkExports, AMethodWithoutCodeOrNoCallbackAtAllIsNeverCalled) {
    const std::string name = UniqueName("silent");
    TPipeChannelParams params = ServerParams(name.c_str(), nullptr);
    params.ReadMethod.Object = this;  // an object without code: nothing to call
    params.ClientConnectedMethod.Object = this;
    const int32_t server = CreatePipeChannel(params);
    ASSERT_GT(server, 0);
    TCallRecorder clientCalls;
    const int32_t client = ConnectWaiting(name, clientCalls);
    ASSERT_GT(client, 0);
    EXPECT_EQ(PipeWrite(client, "abc", 3), 3);
    EXPECT_TRUE(ClosePipeChannel(server));
    EXPECT_TRUE(clientCalls.WaitFor("gone", 1));
}

// Handle numbers belong to the process, so the check re-runs this very test in a child process.
// --gtest_filter selects the test, and TUBELINK_FRESH_PROCESS sends the child down the second
// branch. In the child, the first channel must get handle 1, and after it is closed the next
// channel must get 2, not 1 again.
TEST_F(TubelinkExports, AFreshProcessNumbersItsChannelsFromOneAndNeverReusesAHandle) {
    if (!qEnvironmentVariableIsSet("TUBELINK_FRESH_PROCESS")) {
        // The check runs in a child process that has opened nothing before.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TUBELINK_FRESH_PROCESS", "1");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=TubelinkExports.AFreshProcessNumbersItsChannelsFromOneAndNeverReusesAHandle"});
        ASSERT_TRUE(child.waitForFinished(60000));
        // readAll returns the child's standard output, where gtest prints its failures, so a
        // failing child shows the reason here.
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    const std::string name = UniqueName("fresh");
    const int32_t first = CreatePipeChannel(ServerParams(name.c_str(), nullptr));
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(ClosePipeChannel(first));
    const int32_t second = CreatePipeChannel(ServerParams(name.c_str(), nullptr));
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(ClosePipeChannel(second));
}

// The peer announces a 2920-byte buffer, which the connect reports in bufSize. A longer write is
// cut into messages of at most that size: 10000 = 3 × 2920 + 1240, giving four messages of 2920,
// 2920, 2920 and 1240 bytes. The peer's message events carry each length under "len".
TEST_F(TubelinkExports, TenThousandBytesReachThePythonPeerAsFourMessages) {
    const std::string name = UniqueName("chunks");
    TPeerProcess peer;
    peer.Start(PipePeerPath(), {"--server", QString::fromStdString(name), "--bufsize", "2920", "--count"});
    ASSERT_EQ(peer.WaitForLine({"READY"}), "READY") << peer.ErrorOutput().toStdString();
    int32_t bufSize = 0;
    // The name is served under another letter case: names are case-insensitive.
    const std::string upper = QString::fromStdString(name).toUpper().toStdString();
    // Only the letter case differs from the served name, so a successful connect shows that the
    // lookup ignores case.
    const int32_t client = ConnectNow(ClientParams(upper.c_str(), nullptr), &bufSize);
    ASSERT_GT(client, 0);
    EXPECT_EQ(bufSize, 2920);
    const std::string data(10000, 'x');
    EXPECT_EQ(PipeWrite(client, data.data(), 10000), 10000);
    ASSERT_TRUE(peer.WaitForEvents("message", 4));
    std::vector<int> sizes;
    for (const QJsonObject& event : peer.Events("message"))
        sizes.push_back(event.value("len").toInt());
    EXPECT_EQ(sizes, (std::vector<int>{2920, 2920, 2920, 1240}));
    EXPECT_TRUE(ClosePipeChannel(client));
    EXPECT_TRUE(peer.WaitForEvents("disconnect", 1)) << "the peer reads the close";
}

// tubelink-peer, started with --echo, sends back whatever it reads. The twelve bytes must come
// back as a single read notice with the same content.
TEST_F(TubelinkExports, TheEchoOfTheTestPeerComesBackWhole) {
    const std::string name = UniqueName("echo");
    TPeerProcess peer;
    peer.Start(TubelinkPeerPath(), {"--server", QString::fromStdString(name), "--echo"});
    ASSERT_TRUE(peer.WaitForLine({"READY"}).startsWith("READY")) << peer.ErrorOutput().toStdString();
    TCallRecorder calls;
    const int32_t client = ConnectNow(ClientParams(name.c_str(), &calls));
    ASSERT_GT(client, 0);
    const std::string message = "virtual port";
    EXPECT_EQ(PipeWrite(client, message.data(), int32_t(message.size())), int32_t(message.size()));
    ASSERT_TRUE(calls.WaitFor("read", 1));
    EXPECT_EQ(calls.Calls().front().Data, message);
    EXPECT_TRUE(ClosePipeChannel(client));
}

// A background Ex connect returns a handle at once, before it knows whether the name is served,
// and it sets bufSize to 0. The failure arrives later as one connect notice with value 0. After
// that the channel is gone: it has no system handle, writes give 0, close gives false, and no
// further notice follows.
TEST_F(TubelinkExports, AnExClientOfAMissingNameReportsFailureAndIsGone) {
    TCallRecorder calls;
    int32_t bufSize = -1;
    const int32_t client = ConnectToPipeChannelEx(ClientParams(UniqueName("missing").c_str(), &calls, true), &bufSize);
    ASSERT_GT(client, 0);
    EXPECT_EQ(bufSize, 0) << "nothing connected yet";
    ASSERT_TRUE(calls.WaitFor("connect", 1));
    EXPECT_EQ(calls.Calls().front().Value, 0);
    // The channel has closed itself.
    ASSERT_TRUE(WaitUntil([&] { return GetAPIHandleByUserHandle(client) == 0; }));
    EXPECT_EQ(PipeWrite(client, "x", 1), 0);
    EXPECT_FALSE(ClosePipeChannel(client));
    EXPECT_EQ(calls.Kinds(), std::vector<std::string>{"connect"});
}

// The fourth ServerParams argument, false, keeps the server open when its client leaves. One
// server handle therefore meets two clients in turn, each seen as a came and then a left notice.
// Plain and Ex servers must behave alike.
TEST_F(TubelinkExports, AServerServesClientsOneAfterAnother) {
    for (const bool ex : {false, true}) {
        SCOPED_TRACE(ex ? "Ex" : "plain");
        const std::string name = UniqueName("turns");
        TCallRecorder calls;
        const TPipeChannelParams params = ServerParams(name.c_str(), &calls, 0, false);
        const int32_t server = ex ? CreatePipeChannelEx(params) : CreatePipeChannel(params);
        ASSERT_GT(server, 0);
        for (int turn = 1; turn <= 2; ++turn) {
            TCallRecorder clientCalls;
            const int32_t client = ConnectWaiting(name, clientCalls);
            ASSERT_GT(client, 0);
            // Each turn waits for the server's notice before closing the client, so the kinds
            // cannot interleave across turns.
            ASSERT_TRUE(calls.WaitFor("came", turn));
            EXPECT_TRUE(ClosePipeChannel(client));
            ASSERT_TRUE(calls.WaitFor("left", turn));
        }
        EXPECT_EQ(calls.Kinds(), (std::vector<std::string>{"came", "left", "came", "left"}));
        EXPECT_TRUE(ClosePipeChannel(server));
    }
}

// With true as the fourth argument, the server closes itself once its client leaves. Its system
// handle disappears, closing it again fails, and with no instance left a plain connect to the name
// gives -1.
TEST_F(TubelinkExports, CloseOnDisconnectEndsTheServerWithItsClient) {
    const std::string name = UniqueName("once");
    TCallRecorder calls;
    const int32_t server = CreatePipeChannel(ServerParams(name.c_str(), &calls, 0, true));
    TCallRecorder clientCalls;
    const int32_t client = ConnectWaiting(name, clientCalls);
    ASSERT_GT(client, 0);
    ASSERT_TRUE(calls.WaitFor("came", 1));
    EXPECT_TRUE(ClosePipeChannel(client));
    ASSERT_TRUE(calls.WaitFor("left", 1));
    ASSERT_TRUE(WaitUntil([&] { return GetAPIHandleByUserHandle(server) == 0; }));
    EXPECT_FALSE(ClosePipeChannel(server));
    EXPECT_EQ(ConnectToPipeChannel(ClientParams(name.c_str(), nullptr), nullptr), -1) << "the name is free again";
}

TEST_F(TubelinkExports, AClientWaitingForAFreeInstanceIsCancelledSilently) {
    for (const bool ex : {false, true}) {
        SCOPED_TRACE(ex ? "Ex" : "plain");
        const std::string name = UniqueName("busy");
        TCallRecorder serverCalls;
        // The server has a single instance, and the first client takes it.
        const int32_t server = CreatePipeChannel(ServerParams(name.c_str(), &serverCalls));
        TCallRecorder firstCalls, nextCalls;
        const int32_t first = ConnectWaiting(name, firstCalls);
        ASSERT_GT(first, 0);
        ASSERT_TRUE(serverCalls.WaitFor("came", 1));

        // The only instance is busy: a synchronous connect gives up, a
        // background one waits, and closing it is the end of it.
        EXPECT_EQ(ConnectToPipeChannel(ClientParams(name.c_str(), nullptr), nullptr), -1);
        TCallRecorder waiting;
        // The true argument makes this a background connect, which returns a handle even though no
        // instance is free.
        const TPipeChannelParams params = ClientParams(name.c_str(), &waiting, true);
        const int32_t queued = ex ? ConnectToPipeChannelEx(params, nullptr) : ConnectToPipeChannel(params, nullptr);
        ASSERT_GT(queued, 0);
        EXPECT_TRUE(ClosePipeChannel(queued));

        // The server meets the given-up connections only as nothing: no
        // came and left for them before the next real client.
        EXPECT_TRUE(ClosePipeChannel(first));
        ASSERT_TRUE(serverCalls.WaitFor("left", 1));
        const int32_t next = ConnectWaiting(name, nextCalls);
        ASSERT_GT(next, 0);
        ASSERT_TRUE(serverCalls.WaitFor("came", 2));
        // DeliverPostedEvents runs any notice that is still posted, so a stray came or left for
        // the cancelled connection would show up in the kinds checked next.
        DeliverPostedEvents();
        EXPECT_EQ(serverCalls.Kinds(), (std::vector<std::string>{"came", "left", "came"}));
        EXPECT_TRUE(waiting.Calls().empty());
        ClosePipeChannel(next);
        ClosePipeChannel(server);
    }
}

// Both halves check the same rule. A message larger than the reading end's buffer is never handed
// over as a read; instead the reader drops the channel, and the sending side sees the disconnect.
TEST_F(TubelinkExports, AMessageLongerThanTheReadersBufferBreaksBothEnds) {
    // Our server reads at most 100 bytes; the Python client sends 150.
    {
        const std::string name = UniqueName("big-in");
        TCallRecorder calls;
        const int32_t server = CreatePipeChannel(ServerParams(name.c_str(), &calls, 100));
        TPeerProcess peer;
        peer.Start(PipePeerPath(), {"--client", QString::fromStdString(name), "--send", QString(300, 'a'), "--count"});
        ASSERT_EQ(peer.WaitForLine({"READY"}), "READY");
        // The server sees the client leave without any read notice before it.
        ASSERT_TRUE(calls.WaitFor("left", 1));
        EXPECT_EQ(calls.Count("read"), 0u);
        EXPECT_TRUE(peer.WaitForEvents("disconnect", 1));
        ClosePipeChannel(server);
    }
    // The Python server announces 100 bytes and sends 150 to our client.
    {
        const std::string name = UniqueName("big-out");
        TPeerProcess peer;
        peer.Start(PipePeerPath(), {"--server", QString::fromStdString(name), "--bufsize", "100", "--send",
                                    QString(300, 'b'), "--count"});
        ASSERT_EQ(peer.WaitForLine({"READY"}), "READY");
        TCallRecorder calls;
        // Here our client is the reading end: it must end as gone, with no read, and close itself.
        const int32_t client = ConnectNow(ClientParams(name.c_str(), &calls));
        ASSERT_GT(client, 0);
        ASSERT_TRUE(calls.WaitFor("gone", 1));
        EXPECT_EQ(calls.Count("read"), 0u);
        EXPECT_TRUE(peer.WaitForEvents("disconnect", 1));
        EXPECT_FALSE(ClosePipeChannel(client)) << "the client closed itself";
    }
}

// The first write of 64 × 65535 bytes must end part way, once the library gives up on a peer that
// takes nothing, and it must report a whole number of 65535-byte messages. The second write, stuck
// waiting for room, must end with 0 when another thread closes the channel.
TEST_F(TubelinkExports, AWriteToAPeerThatStopsReadingEndsWithWhatWentOutAndACloseCutsItShort) {
    // A server on the wire form that greets and then never reads.
    const std::string name = UniqueName("deaf");
    // The listener the client connects to is built by hand as a sequenced-packet Unix socket named
    // "tubelink/" plus the channel name. The zero byte left at the start of sun_path puts the name
    // in Linux's abstract namespace. The length counts the family field, that zero byte and the
    // name with no terminator, because abstract names match by exact length.
    const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string abstractName = "tubelink/" + name;
    std::memcpy(address.sun_path + 1, abstractName.data(), abstractName.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    // The greeter accepts the client and sends the greeting bytes. Its second accept only serves
    // to block: it returns when the listener is shut down, and only then is the client's socket
    // closed.
    std::thread greeter([listener] {
        const int peer = accept(listener, nullptr, nullptr);
        const uint8_t hello[] = {'T', 'U', 'B', 'E', 0xFF, 0xFF, 0, 0};
        send(peer, hello, sizeof hello, 0);
        // Reads nothing; closes only when the test shuts the listener.
        accept(listener, nullptr, nullptr);
        close(peer);
    });
    const int32_t client = ConnectNow(ClientParams(name.c_str(), nullptr));
    ASSERT_GT(client, 0);
    // The buffer is sized so that the write cannot complete against a reader that never reads,
    // which lets the test expect it to stop short.
    const std::vector<char> data(64 * 65535, 'd');
    const int32_t sent = PipeWrite(client, data.data(), int32_t(data.size()));
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, int32_t(data.size()));
    EXPECT_EQ(sent % 65535, 0) << "whole messages only";

    // A writer waiting for room wakes when its channel is closed, long
    // before the peer would have been given up.
    std::atomic<int32_t> more{-1};
    QElapsedTimer waited;
    waited.start();
    // more starts at -1, so reading 0 afterwards proves the writer stored PipeWrite's result.
    std::thread writer([&] { more = PipeWrite(client, data.data(), int32_t(data.size())); });
    const auto limit = QDeadlineTimer(20000);
    // There is no signal for when the writer starts waiting, so the test waits 100 ms, bounded by
    // the 20 s deadline, before closing.
    while (waited.elapsed() < 100 && !limit.hasExpired())
        QThread::msleep(5);  // let the writer reach its wait
    EXPECT_TRUE(ClosePipeChannel(client));
    writer.join();
    // Staying under 2.5 s shows that the close woke the writer, rather than the library giving up
    // on the peer.
    EXPECT_LT(waited.elapsed(), 2500);
    EXPECT_EQ(more, 0);
    // shutdown wakes the greeter's blocked accept, so it can close its end and be joined.
    shutdown(listener, SHUT_RDWR);
    close(listener);
    greeter.join();
}

// A name served by another process cannot get a server here, so the call gives -1. Once that
// process stops, this process gets 255 instances of the name, and the 256th is refused.
TEST_F(TubelinkExports, ANameHasOneServingProcessAndAtMost255Instances) {
    const std::string name = UniqueName("taken");
    TPeerProcess peer;
    peer.Start(TubelinkPeerPath(), {"--server", QString::fromStdString(name)});
    ASSERT_TRUE(peer.WaitForLine({"READY"}).startsWith("READY"));
    EXPECT_EQ(CreatePipeChannel(ServerParams(name.c_str(), nullptr)), -1);
    peer.Stop();

    std::vector<int32_t> instances;
    for (int i = 0; i < 255; ++i)
        instances.push_back(CreatePipeChannel(ServerParams(name.c_str(), nullptr)));
    EXPECT_TRUE(std::all_of(instances.begin(), instances.end(), [](int32_t handle) { return handle > 0; }));
    EXPECT_EQ(CreatePipeChannel(ServerParams(name.c_str(), nullptr)), -1);
    for (const int32_t handle : instances)
        ClosePipeChannel(handle);
}
