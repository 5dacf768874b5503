// Threads of the library: where callbacks run, what a callback may do, what
// a close promises, how workers come and go, and that nothing leaks.
#include "PipeTestSupport.h"

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <QFile>

#include <atomic>
#include <thread>

namespace {

class TubelinkThreads : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        // Workers of earlier tests end on their own; start from none.
        ASSERT_TRUE(WaitUntil([&] { return WorkerNames().empty(); }));
    }

    // The names of this process's worker threads.
    static QStringList WorkerNames() {
        QStringList names;
        for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (comm.open(QIODevice::ReadOnly)) {
                // comm ends with a newline, hence the trim.
                const QString name = QString::fromUtf8(comm.readAll()).trimmed();
                if (name.startsWith("tubelink-w"))
                    names << name;
            }
        }
        return names;
    }

    // Returns the bytes still unread in the channel's socket, read with SIOCINQ on its system
    // handle; it stays -1 if ioctl fails. A value of 0 shows that a worker has taken everything
    // the peer sent.
    static int Queued(int32_t handle) {
        int queued = -1;
        ioctl(static_cast<int>(GetAPIHandleByUserHandle(handle)), SIOCINQ, &queued);
        return queued;
    }
};

}  // namespace

// Ex notices are posted to the loading thread and run only while that thread serves events; here
// they arrive during WaitFor. Every recorded call must carry this thread's id and keep the order
// came, then the three reads.
TEST_F(TubelinkThreads, ExNoticesArriveOnlyInTheLoadingThreadWhileItServesEventsInOrder) {
    const std::string name = UniqueName("ex-order");
    TCallRecorder calls;
    const int32_t server = CreatePipeChannelEx(ServerParams(name.c_str(), &calls));
    ASSERT_GT(server, 0);
    TCallRecorder clientCalls;
    const int32_t client = ConnectWaiting(name, clientCalls);
    ASSERT_GT(client, 0);
    for (const std::string message : {"one", "two", "three"})
        ASSERT_EQ(PipeWrite(client, message.data(), int32_t(message.size())), int32_t(message.size()));

    // The worker has read everything, yet nothing arrives while this thread
    // serves no events.
    const auto deadline = QDeadlineTimer(20000);
    // Waits until the worker has drained the socket, so the reads are surely queued as notices
    // before the count of 0 is checked.
    while (Queued(server) != 0 && !deadline.hasExpired())
        QThread::msleep(1);
    EXPECT_EQ(Queued(server), 0);
    EXPECT_EQ(calls.Count("read"), 0u);

    ASSERT_TRUE(calls.WaitFor("read", 3));
    std::vector<std::string> seen;
    for (const TCallRecord& call : calls.Calls()) {
        EXPECT_EQ(call.Thread, std::this_thread::get_id());
        seen.push_back(call.Kind + (call.Data.empty() ? "" : ":" + call.Data));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"came", "read:one", "read:two", "read:three"}));
    ClosePipeChannel(client);
    ClosePipeChannel(server);
}

// A read notice queued before the close must be dropped. After ClosePipeChannel(server) returns,
// DeliverPostedEvents runs whatever is still posted, and only the earlier came may have been
// recorded.
TEST_F(TubelinkThreads, NoExNoticeFollowsTheCloseEvenWhenAlreadyQueued) {
    const std::string name = UniqueName("ex-close");
    TCallRecorder calls;
    const int32_t server = CreatePipeChannelEx(ServerParams(name.c_str(), &calls));
    TCallRecorder clientCalls;
    const int32_t client = ConnectWaiting(name, clientCalls);
    ASSERT_GT(client, 0);
    ASSERT_TRUE(calls.WaitFor("came", 1));
    ASSERT_EQ(PipeWrite(client, "late", 4), 4);
    const auto deadline = QDeadlineTimer(20000);
    while (Queued(server) != 0 && !deadline.hasExpired())
        QThread::msleep(1);
    ClosePipeChannel(client);  // a client-left notice may follow the data
    EXPECT_TRUE(ClosePipeChannel(server));
    DeliverPostedEvents();
    EXPECT_EQ(calls.Kinds(), std::vector<std::string>{"came"});
}

// The server's connected callback writes "bye" and closes its own instance. The test thread waits
// for the Ex client's system handle to vanish without serving events, so the connect, read and end
// notices stay queued. ClosePipeChannel still succeeds on that ended channel and discards them,
// and a second close then fails.
TEST_F(TubelinkThreads, ClosingAnExChannelThatEndedOnItsOwnDropsWhatItStillHadQueued) {
    // The server greets, says one thing and goes; the Ex client's owner,
    // serving no events meanwhile, closes it before hearing any of it.
    const std::string name = UniqueName("ended");
    struct TSayAndGo {
        std::atomic<int32_t> Handle{0};
        static void Came(void* user) {
            auto* self = static_cast<TSayAndGo*>(user);
            PipeWrite(self->Handle, "bye", 3);
            ClosePipeChannel(self->Handle);
        }
    } server;
    TPipeChannelParams params = ServerParams(name.c_str(), nullptr);
    params.ClientConnected = &TSayAndGo::Came;
    params.User = &server;
    server.Handle = CreatePipeChannel(params);
    ASSERT_GT(server.Handle, 0);

    TCallRecorder calls;
    const int32_t client = ConnectToPipeChannelEx(ClientParams(name.c_str(), &calls, true), nullptr);
    ASSERT_GT(client, 0);
    const auto deadline = QDeadlineTimer(20000);
    while (GetAPIHandleByUserHandle(client) != 0 && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_EQ(GetAPIHandleByUserHandle(client), 0) << "the channel has ended: its server went";
    EXPECT_TRUE(ClosePipeChannel(client)) << "its connect, its message and its end were still queued";
    DeliverPostedEvents();
    EXPECT_TRUE(calls.Calls().empty());
    EXPECT_FALSE(ClosePipeChannel(client));
}

// A plain server callback may call PipeWrite and ClosePipeChannel on its own handle. The client
// gets both echoes, then gone once the server has closed itself on "bye".
TEST_F(TubelinkThreads, ADirectCallbackMayWriteAndCloseItsOwnChannel) {
    const std::string name = UniqueName("direct");
    struct TEchoServer {
        std::atomic<int32_t> handle{0};
        static void Read(void* user, const void* buf, int32_t len) {
            auto* self = static_cast<TEchoServer*>(user);
            PipeWrite(self->handle, buf, len);
            if (std::string(static_cast<const char*>(buf), size_t(len)) == "bye")
                ClosePipeChannel(self->handle);
        }
    } echo;
    TPipeChannelParams params = ServerParams(name.c_str(), nullptr);
    params.Read = &TEchoServer::Read;
    params.User = &echo;
    echo.handle = CreatePipeChannel(params);
    ASSERT_GT(echo.handle, 0);

    TCallRecorder calls;
    const int32_t client = ConnectWaiting(name, calls);
    ASSERT_GT(client, 0);
    PipeWrite(client, "hello", 5);
    PipeWrite(client, "bye", 3);
    ASSERT_TRUE(calls.WaitFor("gone", 1));
    std::vector<std::string> echoes;
    for (const TCallRecord& call : calls.Calls())
        if (call.Kind == "read")
            echoes.push_back(call.Data);
    EXPECT_EQ(echoes, (std::vector<std::string>{"hello", "bye"}));
    EXPECT_FALSE(ClosePipeChannel(echo.handle)) << "closed by its own callback";
}

// Read blocks until the test sets closing and then sleeps 50 ms. finished is therefore true right
// after ClosePipeChannel only if the close waited for the running callback. The second message,
// "y", sits behind "x" and must be dropped by the close.
TEST_F(TubelinkThreads, ACloseFromAnotherThreadReturnsOnlyAfterTheRunningCallback) {
    const std::string name = UniqueName("slow");
    struct TSlowReader {
        std::atomic<bool> entered{false}, closing{false}, finished{false};
        std::atomic<int> reads{0};
        static void Read(void* user, const void*, int32_t) {
            auto* self = static_cast<TSlowReader*>(user);
            ++self->reads;
            self->entered = true;
            while (!self->closing)
                std::this_thread::yield();
            // Long enough for a close that did not wait to be caught.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            self->finished = true;
        }
    } reader;
    TPipeChannelParams params{};
    params.PipeName = name.c_str();
    params.Read = &TSlowReader::Read;
    params.User = &reader;
    const int32_t server = CreatePipeChannel(params);
    TCallRecorder calls;
    const int32_t client = ConnectWaiting(name, calls);
    ASSERT_GT(client, 0);
    PipeWrite(client, "x", 1);
    PipeWrite(client, "y", 1);  // must never reach the reader
    ASSERT_TRUE(WaitUntil([&] { return reader.entered.load(); }));
    reader.closing = true;
    EXPECT_TRUE(ClosePipeChannel(server));
    EXPECT_TRUE(reader.finished);
    ClosePipeChannel(client);
    EXPECT_EQ(reader.reads, 1);
}

TEST_F(TubelinkThreads, WritesClosesAndCallbacksFromManyThreadsKeepTheirPromises) {
    // Echo servers answer from their callbacks; writer threads write to the
    // clients while another thread closes half of them. The clients left
    // open get every byte back once and in order; a closed one hears
    // nothing after its close returned.
    constexpr int kClients = 80, kWriters = 4, kMessages = 20;
    struct TEcho {
        std::atomic<int32_t> Handle{0};
        static void Read(void* user, const void* buf, int32_t len) {
            PipeWrite(static_cast<TEcho*>(user)->Handle, buf, len);
        }
    };
    // Closed is set only after ClosePipeChannel returns, so any read that sees it true came after
    // the close and is counted in CallsAfterClose.
    struct TClient {
        TCallRecorder Calls;
        int32_t Handle = -1;
        std::string Sent;
        std::atomic<bool> Closed{false};
        std::atomic<int> CallsAfterClose{0};
        static void Read(void* user, const void* buf, int32_t len) {
            auto* self = static_cast<TClient*>(user);
            if (self->Closed)
                ++self->CallsAfterClose;
            self->Calls.Add("read", len, buf, len);
        }
    };
    const std::string name = UniqueName("busy-threads");
    std::vector<std::unique_ptr<TEcho>> servers;
    // Eighty instances of one name, each echoing from its own callback to its own handle.
    for (int i = 0; i < kClients; ++i) {
        auto echo = std::make_unique<TEcho>();
        TPipeChannelParams params{};
        params.PipeName = name.c_str();
        params.Read = &TEcho::Read;
        params.User = echo.get();
        echo->Handle = CreatePipeChannel(params);
        ASSERT_GT(echo->Handle, 0);
        servers.push_back(std::move(echo));
    }
    std::vector<std::unique_ptr<TClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        auto client = std::make_unique<TClient>();
        TPipeChannelParams params = ClientParams(name.c_str(), &client->Calls, true);
        params.Read = &TClient::Read;
        params.User = client.get();
        // The true in ClientParams makes these background connects. The wait below holds until
        // each one has recorded its connect notice.
        client->Handle = ConnectToPipeChannel(params, nullptr);
        ASSERT_GT(client->Handle, 0);
        clients.push_back(std::move(client));
    }
    ASSERT_TRUE(WaitUntil([&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->Calls.Count("connect"); });
    }));

    std::vector<std::thread> threads;
    // Writer w owns clients w, w + 4, w + 8 and so on, so each Sent string has a single writer and
    // needs no lock. Message m to client i is 1 + (i·31 + m·17) % 500 bytes of one letter; for
    // client 2, message 1, that is 1 + 79 = 80 bytes of "b".
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            for (int m = 0; m < kMessages; ++m)
                for (int i = w; i < kClients; i += kWriters) {
                    const std::string message(size_t(1 + (i * 31 + m * 17) % 500), char('a' + m % 26));
                    if (i % 2 == 0)
                        clients[i]->Sent += message;  // only the clients that stay open are checked
                    PipeWrite(clients[i]->Handle, message.data(), int32_t(message.size()));
                }
        });
    // Meanwhile the odd clients are closed; writes that reach them after the close give 0 and are
    // ignored.
    threads.emplace_back([&] {
        for (int i = 1; i < kClients; i += 2) {
            ClosePipeChannel(clients[i]->Handle);
            clients[i]->Closed = true;
        }
    });
    for (std::thread& thread : threads)
        thread.join();

    // Only the even clients stayed open. Their echoes, joined in arrival order, must equal what
    // was sent to them.
    for (int i = 0; i < kClients; i += 2) {
        TClient& client = *clients[i];
        ASSERT_TRUE(WaitUntil([&] {
            size_t received = 0;
            for (const TCallRecord& call : client.Calls.Calls())
                received += call.Data.size();
            return received >= client.Sent.size();
        })) << "client "
            << i;
        std::string received;
        for (const TCallRecord& call : client.Calls.Calls())
            received += call.Data;
        EXPECT_EQ(received, client.Sent) << "client " << i;
    }
    // The odd handles are closed a second time here, and that result goes unchecked; only the
    // count of late reads matters.
    for (const auto& client : clients) {
        ClosePipeChannel(client->Handle);
        EXPECT_EQ(client->CallsAfterClose, 0);
    }
    for (const auto& server : servers)
        EXPECT_TRUE(ClosePipeChannel(server->Handle));
}

// Each worker serves at most 63 channels. Sixty-three server instances need one worker, the 64th
// starts a second, and once all are closed the workers exit.
TEST_F(TubelinkThreads, TheSixtyFourthChannelStartsAWorkerAndClosingAllEndsThem) {
    const std::string name = UniqueName("workers");
    std::vector<int32_t> handles;
    for (int i = 0; i < 63; ++i)
        handles.push_back(CreatePipeChannel(ServerParams(name.c_str(), nullptr)));
    ASSERT_TRUE(WaitUntil([&] { return WorkerNames().size() == 1; }));
    handles.push_back(CreatePipeChannel(ServerParams(name.c_str(), nullptr)));
    ASSERT_TRUE(WaitUntil([&] { return WorkerNames().size() == 2; }));
    for (const int32_t handle : handles)
        EXPECT_TRUE(ClosePipeChannel(handle));
    EXPECT_TRUE(WaitUntil([&] { return WorkerNames().empty(); }));
}

// The inner scope destroys the recorders before counting. The descriptor count is compared only
// after the workers have exited, and it is polled until it matches.
TEST_F(TubelinkThreads, NoDescriptorIsLeft) {
    // Every path once: a served name with clients in turn, a failing
    // background connect, a client closed while it waits, and the Ex notices
    // of a closed channel still queued.
    const int before = CountDescriptors();
    {
        const std::string name = UniqueName("leaks");
        TCallRecorder serverCalls, exCalls, missing, waiting;
        const int32_t server = CreatePipeChannel(ServerParams(name.c_str(), &serverCalls));
        const int32_t exServer = CreatePipeChannelEx(ServerParams((name + "-ex").c_str(), &exCalls));
        for (int turn = 1; turn <= 2; ++turn) {
            TCallRecorder clientCalls;
            const int32_t client = ConnectWaiting(name, clientCalls);
            ASSERT_GT(client, 0);
            PipeWrite(client, "a message", 9);
            ASSERT_TRUE(serverCalls.WaitFor("read", turn));
            ClosePipeChannel(client);
            ASSERT_TRUE(serverCalls.WaitFor("left", turn));
        }
        TCallRecorder first;
        const int32_t busy = ConnectWaiting(name, first);
        const int32_t queued = ConnectToPipeChannel(ClientParams(name.c_str(), &waiting, true), nullptr);
        // This handle is never closed by the test, because a failed background Ex connect closes
        // itself.
        ConnectToPipeChannelEx(ClientParams(UniqueName("missing").c_str(), &missing, true), nullptr);
        ASSERT_TRUE(missing.WaitFor("connect", 1));
        TCallRecorder exClient;
        const int32_t toEx = ConnectWaiting(name + "-ex", exClient);
        // The Ex server is closed with this message's notice still queued, since the test thread
        // serves no events before the close.
        PipeWrite(toEx, "queued", 6);
        for (const int32_t handle : {queued, busy, toEx, exServer, server})
            EXPECT_TRUE(ClosePipeChannel(handle));
        DeliverPostedEvents();
    }
    ASSERT_TRUE(WaitUntil([&] { return WorkerNames().empty(); }));
    EXPECT_TRUE(WaitUntil([&] { return CountDescriptors() == before; })) << CountDescriptors() << " vs " << before;
}
