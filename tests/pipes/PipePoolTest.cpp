// The pool with a stand-in for the loading thread: notices of Ex channels
// queue up until the test delivers them, so the test decides when the
// loading thread is busy.
#include "PipePool.h"

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

using namespace tubelink;

namespace {

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The loading thread, held still: notices wait until Deliver.
class THeldLoadingThread {
public:
    void Post(std::shared_ptr<TChannelNotice> notice, TNoticeKind kind, const uint8_t* data, size_t len) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back({std::move(notice), kind, std::vector<uint8_t>(data, data + len)});
        if (kind == TNoticeKind::Data)
            waiting_ += static_cast<int64_t>(len);
    }
    int64_t WaitingBytes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_;
    }
    // Takes every queued notice as the loading thread does: the data counts
    // as taken once its callbacks ran, and the pool hears when the channel
    // may be read again.
    std::vector<uint8_t> Deliver(TPipePool& pool) {
        std::deque<TPosted> queue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue.swap(queue_);
        }
        std::vector<uint8_t> data;
        for (TPosted& posted : queue) {
            if (posted.Kind != TNoticeKind::Data)
                continue;
            const auto size = static_cast<int64_t>(posted.Data.size());
            data.insert(data.end(), posted.Data.begin(), posted.Data.end());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                waiting_ -= size;
            }
            const int64_t before = posted.Notice->PostedBytes.fetch_sub(size);
            if (before >= kPostedDataLimit && before - size < kPostedDataLimit)
                pool.ResumeReading(posted.Notice->Handle());
        }
        return data;
    }

private:
    struct TPosted {
        std::shared_ptr<TChannelNotice> Notice;
        TNoticeKind Kind;
        std::vector<uint8_t> Data;
    };
    std::mutex mutex_;
    std::deque<TPosted> queue_;
    int64_t waiting_ = 0;
};

// A plain client on the wire form, with blocking writes.
int ConnectRaw(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const socklen_t length = FillAddress(*AddressName(name.c_str()), address);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
    // The greeting is waited for 10 s at most; the writes stay blocking.
    const timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    uint8_t hello[kHelloSize];
    EXPECT_EQ(recv(fd, hello, sizeof hello, 0), static_cast<ssize_t>(kHelloSize)) << "no greeting within 10 s";
    return fd;
}

int QueuedBytes(intptr_t fd) {
    int queued = 0;
    ioctl(static_cast<int>(fd), SIOCINQ, &queued);
    return queued;
}

}  // namespace

TEST(PipePool, AChannelIsNotReadWhileTooMuchOfItsDataWaitsForTheLoadingThread) {
    THeldLoadingThread loadingThread;
    TPipePool pool(TTrustedPeers(nullptr), [&](auto notice, TNoticeKind kind, int32_t, const uint8_t* data,
                                               size_t len) { loadingThread.Post(std::move(notice), kind, data, len); });
    const std::string name = "pool-held-" + std::to_string(getpid());
    TPipeChannelParams params{};
    params.PipeName = name.c_str();
    const int32_t server = pool.Open(params, true, true, nullptr);
    ASSERT_GT(server, 0);

    const int client = ConnectRaw(name);
    constexpr int kMessages = 40;
    constexpr size_t kMessageSize = 65535;
    std::thread writer([client] {
        std::vector<uint8_t> message(kMessageSize);
        for (int i = 0; i < kMessages; ++i) {
            std::fill(message.begin(), message.end(), static_cast<uint8_t>(i));
            send(client, message.data(), message.size(), 0);
        }
    });

    // The worker reads up to the limit and then leaves the rest in the socket.
    ASSERT_TRUE(WaitFor(
        [&] { return loadingThread.WaitingBytes() >= kPostedDataLimit && QueuedBytes(pool.ApiHandle(server)) > 0; }));
    EXPECT_LE(loadingThread.WaitingBytes(), kPostedDataLimit + static_cast<int64_t>(kMessageSize));

    // Once the loading thread catches up, everything arrives, once and in order.
    std::vector<uint8_t> received;
    ASSERT_TRUE(WaitFor([&] {
        const auto data = loadingThread.Deliver(pool);
        received.insert(received.end(), data.begin(), data.end());
        return received.size() >= kMessages * kMessageSize;
    }));
    writer.join();
    ASSERT_EQ(received.size(), kMessages * kMessageSize);
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(received[i * kMessageSize], i) << "message " << i;
    close(client);
    EXPECT_TRUE(pool.Close(server));
}
