// What Tubelink costs beside a plain AF_UNIX SOCK_SEQPACKET socket pair
// between two threads, measured in the same run:
//   - round trip (write, echo, read back) of 292, 2920 and 65535-byte
//     messages, the channel's callbacks direct (worker thread) or Ex (the
//     loading thread's events);
//   - throughput of 65535-byte messages from a writer thread to a reader
//     that counts them (plain thread, direct callback, Ex callback).
// Each Tubelink run echoes with a direct server in the same process.
#include "tubelink.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kBufferSize = 65535;
constexpr int kBatch = 32;  // messages per throughput iteration

// Bytes that arrived, with a wait for more. Waiting blocks in the kernel,
// as a reader of the plain socket pair does, instead of spinning.
struct TArrivals {
    std::mutex Mutex;
    std::condition_variable Changed;
    int64_t Bytes = 0;

    void Add(int64_t count) {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Bytes += count;
        }
        Changed.notify_all();
    }
    // Ex callbacks arrive only while this thread serves its events.
    void WaitFor(int64_t total, bool serveEvents) {
        std::unique_lock<std::mutex> lock(Mutex);
        while (Bytes < total) {
            if (serveEvents) {
                lock.unlock();
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                lock.lock();
            } else {
                Changed.wait(lock);
            }
        }
    }
    static void Read(void* user, const void*, int32_t len) { static_cast<TArrivals*>(user)->Add(len); }
};

// Writes one batch each time it is told to, in its own thread.
class TBatchWriter {
public:
    explicit TBatchWriter(std::function<void()> writeBatch)
        : writeBatch_(std::move(writeBatch)), thread_([this] { Run(); }) {}
    ~TBatchWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        asked_.notify_one();
        thread_.join();
    }
    void Go() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++requested_;
        }
        asked_.notify_one();
    }

private:
    void Run() {
        for (int64_t done = 0;; ++done) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                asked_.wait(lock, [&] { return stop_ || requested_ > done; });
                if (stop_)
                    return;
            }
            writeBatch_();
        }
    }

    std::function<void()> writeBatch_;
    std::mutex mutex_;
    std::condition_variable asked_;
    bool stop_ = false;
    int64_t requested_ = 0;
    std::thread thread_;
};

// A Tubelink server that echoes every message from its worker thread.
struct TEchoServer {
    std::atomic<int32_t> Handle{0};
    static void Read(void* user, const void* buf, int32_t len) {
        PipeWrite(static_cast<TEchoServer*>(user)->Handle, buf, len);
    }
};

// A server record of the benchmark's buffer size with a read procedure.
TPipeChannelParams ServerParams(const std::string& name, TPipeReadProc read, void* user) {
    TPipeChannelParams params{};
    params.PipeName = name.c_str();
    params.BufSize = kBufferSize;
    params.Read = read;
    params.User = user;
    return params;
}

std::string UniqueName(const char* stem) {
    static int serial = 0;
    return std::string("bench-") + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
}

int32_t ConnectClient(const std::string& name, TArrivals& arrivals, bool ex) {
    TPipeChannelParams params{};
    params.PipeName = name.c_str();
    params.Read = &TArrivals::Read;
    params.User = &arrivals;
    for (int attempt = 0; attempt < 100; ++attempt)
        if (const int32_t handle = ex ? ConnectToPipeChannelEx(params, nullptr) : ConnectToPipeChannel(params, nullptr);
            handle > 0)
            return handle;
    return -1;
}

void RoundTripPlainPair(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    int pair[2];
    socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair);
    std::thread echo([fd = pair[1]] {
        std::vector<char> buffer(kBufferSize);
        for (ssize_t n; (n = recv(fd, buffer.data(), buffer.size(), 0)) > 0;)
            send(fd, buffer.data(), size_t(n), MSG_NOSIGNAL);
    });
    std::vector<char> message(size, 'r'), answer(kBufferSize);
    for (auto _ : state) {
        send(pair[0], message.data(), size, 0);
        recv(pair[0], answer.data(), answer.size(), 0);
    }
    shutdown(pair[0], SHUT_RDWR);
    echo.join();
    close(pair[0]);
    close(pair[1]);
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}

void RoundTripTubelink(benchmark::State& state, bool ex) {
    const auto size = static_cast<int32_t>(state.range(0));
    const std::string name = UniqueName("echo");
    TEchoServer echo;
    echo.Handle = CreatePipeChannel(ServerParams(name, &TEchoServer::Read, &echo));
    TArrivals arrivals;
    const int32_t client = ConnectClient(name, arrivals, ex);
    if (echo.Handle <= 0 || client <= 0) {
        state.SkipWithError("no channel");
        return;
    }
    const std::vector<char> message(size_t(size), 'r');
    int64_t expected = 0;
    for (auto _ : state) {
        PipeWrite(client, message.data(), size);
        expected += size;
        arrivals.WaitFor(expected, ex);
    }
    ClosePipeChannel(client);
    ClosePipeChannel(echo.Handle);
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}

void ThroughputPlainPair(benchmark::State& state) {
    int pair[2];
    socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair);
    TArrivals arrivals;
    std::thread reader([fd = pair[1], &arrivals] {
        std::vector<char> buffer(kBufferSize);
        for (ssize_t n; (n = recv(fd, buffer.data(), buffer.size(), 0)) > 0;)
            arrivals.Add(n);
    });
    const std::vector<char> message(kBufferSize, 't');
    int64_t expected = 0;
    {
        TBatchWriter writer([&] {
            for (int i = 0; i < kBatch; ++i)
                send(pair[0], message.data(), message.size(), 0);
        });
        for (auto _ : state) {
            writer.Go();
            expected += int64_t(kBatch) * kBufferSize;
            arrivals.WaitFor(expected, false);
        }
    }
    shutdown(pair[0], SHUT_RDWR);
    reader.join();
    close(pair[0]);
    close(pair[1]);
    state.SetBytesProcessed(expected);
}

void ThroughputTubelink(benchmark::State& state, bool ex) {
    const std::string name = UniqueName("count");
    TArrivals arrivals;
    const TPipeChannelParams params = ServerParams(name, &TArrivals::Read, &arrivals);
    const int32_t server = ex ? CreatePipeChannelEx(params) : CreatePipeChannel(params);
    TArrivals nothing;
    const int32_t client = ConnectClient(name, nothing, false);
    if (server <= 0 || client <= 0) {
        state.SkipWithError("no channel");
        return;
    }
    const std::vector<char> message(kBufferSize, 't');
    int64_t expected = 0;
    {
        TBatchWriter writer([&] {
            for (int i = 0; i < kBatch; ++i)
                PipeWrite(client, message.data(), kBufferSize);
        });
        for (auto _ : state) {
            writer.Go();
            expected += int64_t(kBatch) * kBufferSize;
            arrivals.WaitFor(expected, ex);
        }
    }
    ClosePipeChannel(client);
    ClosePipeChannel(server);
    state.SetBytesProcessed(expected);
}

}  // namespace

BENCHMARK(RoundTripPlainPair)->Arg(292)->Arg(2920)->Arg(65535)->UseRealTime();
BENCHMARK_CAPTURE(RoundTripTubelink, Direct, false)->Arg(292)->Arg(2920)->Arg(65535)->UseRealTime();
BENCHMARK_CAPTURE(RoundTripTubelink, Ex, true)->Arg(292)->Arg(2920)->Arg(65535)->UseRealTime();
BENCHMARK(ThroughputPlainPair)->UseRealTime();
BENCHMARK_CAPTURE(ThroughputTubelink, Direct, false)->UseRealTime();
BENCHMARK_CAPTURE(ThroughputTubelink, Ex, true)->UseRealTime();

int main(int argc, char** argv) {
    // The Ex callbacks need the loading thread's event loop: this one.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
