// A thousand channels at once between this process and tubelink-peer, plain
// and Ex, connected at once and in the background, several instances per
// name, carrying random-size messages that the peer echoes.
#include "PipeTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <random>

namespace {

// Four names with 250 instances each make 1000 channels. A worker serves at most 63 channels, so
// (1000 + 62) / 63 = 16 rounds 1000 / 63 up to the 16 workers expected on each side.
constexpr int kNames = 4;
constexpr int kInstances = 250;
constexpr int kChannels = kNames * kInstances;
constexpr int kMessages = 4;
constexpr int kWorkersFor1000 = (kChannels + 62) / 63;

// Each TEnd is one client end. Handle and Sent belong to the test thread, while Read and Connect
// may run on library threads. Received is therefore touched only under Mutex, and Connected is
// atomic and stays 0 while a background connect is pending.
struct TEnd {
    int32_t Handle = -1;
    std::string Sent;
    std::mutex Mutex;
    std::string Received;
    std::atomic<int> Connected{0};  // 1 connected, -1 failed

    static void Read(void* user, const void* buf, int32_t len) {
        auto* end = static_cast<TEnd*>(user);
        std::lock_guard<std::mutex> lock(end->Mutex);
        end->Received.append(static_cast<const char*>(buf), size_t(len));
    }
    static void Connect(void* user, int32_t, int32_t connected) {
        static_cast<TEnd*>(user)->Connected = connected ? 1 : -1;
    }
    size_t ReceivedSize() {
        std::lock_guard<std::mutex> lock(Mutex);
        return Received.size();
    }
};

// Counts this process's threads whose name in /proc starts with tubelink-w, which are the
// library's workers.
int CountWorkers() {
    int workers = 0;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        workers += comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("tubelink-w");
    }
    return workers;
}

}  // namespace

TEST(TubelinkScale, AThousandChannelsCarryEveryByteOnceAndInOrder) {
    EnsureApplication();
    // Workers from earlier tests must have ended first, or the count taken after connecting would
    // be off.
    ASSERT_TRUE(WaitUntil([] { return CountWorkers() == 0; }));
    const std::string stem = UniqueName("scale");
    TPeerProcess peer;
    peer.Start(TubelinkPeerPath(), {"--server", QString::fromStdString(stem), "--names", QString::number(kNames),
                                    "--instances", QString::number(kInstances), "--echo"});
    const QString ready = peer.WaitForLine({"READY"}, 60000);
    ASSERT_FALSE(ready.isEmpty()) << peer.ErrorOutput().toStdString();
    // The peer's main thread and one worker per 63 channels.
    EXPECT_EQ(ready, QStringLiteral("READY channels=%1 threads=%2").arg(kChannels).arg(1 + kWorkersFor1000));

    // A quarter each: plain now, plain in the background, Ex now, Ex in the background.
    std::vector<std::unique_ptr<TEnd>> ends;
    // i / 250 picks the kind (0 plain now, 1 plain background, 2 Ex now, 3 Ex background), and i %
    // 4 picks the name, so each name gets 250 clients for its 250 instances. For example, i = 260
    // is a plain background client of the name ending "-0".
    for (int i = 0; i < kChannels; ++i) {
        auto end = std::make_unique<TEnd>();
        const std::string name = stem + "-" + std::to_string(i % kNames);
        const int kind = i / kInstances;
        const bool ex = kind >= 2, background = kind % 2 == 1;
        TPipeChannelParams params{};
        params.PipeName = name.c_str();
        params.Read = &TEnd::Read;
        params.User = end.get();
        if (background)
            params.ConnectResult = &TEnd::Connect;
        if (background)
            end->Handle = ex ? ConnectToPipeChannelEx(params, nullptr) : ConnectToPipeChannel(params, nullptr);
        else
            end->Handle = [&] {
                // A connect made now gives -1 when no instance is free at that moment, so it is
                // retried up to 100 times before counting as failed.
                for (int attempt = 0; attempt < 100; ++attempt)
                    if (const int32_t handle =
                            ex ? ConnectToPipeChannelEx(params, nullptr) : ConnectToPipeChannel(params, nullptr);
                        handle > 0)
                        return handle;
                return -1;
            }();
        // Only background ends hear Connect; for the others the handle itself is the result.
        if (!background)
            end->Connected = end->Handle > 0 ? 1 : -1;
        ASSERT_GT(end->Handle, 0) << "channel " << i;
        ends.push_back(std::move(end));
    }
    ASSERT_TRUE(WaitUntil(
        [&] { return std::all_of(ends.begin(), ends.end(), [](const auto& end) { return end->Connected != 0; }); },
        60000));
    ASSERT_TRUE(std::all_of(ends.begin(), ends.end(), [](const auto& end) { return end->Connected == 1; }));
    EXPECT_EQ(CountWorkers(), kWorkersFor1000);

    // The fixed seed makes the sizes (1 to 3000 bytes) and the contents repeat from run to run.
    // Four messages per channel are appended to Sent in the order they are written.
    std::mt19937 random(65535);
    std::uniform_int_distribution<int> size(1, 3000);
    for (int message = 0; message < kMessages; ++message) {
        for (auto& end : ends) {
            std::string bytes(size_t(size(random)), '\0');
            for (char& byte : bytes)
                byte = static_cast<char>(random());
            end->Sent += bytes;
            ASSERT_EQ(PipeWrite(end->Handle, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
        }
    }
    // Echoes may arrive cut into pieces of any size, so the wait compares byte counts first. The
    // contents are compared afterwards and must match exactly, with no loss, duplication or
    // reordering.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::all_of(ends.begin(), ends.end(),
                               [](const auto& end) { return end->ReceivedSize() >= end->Sent.size(); });
        },
        120000));
    for (size_t i = 0; i < ends.size(); ++i) {
        std::lock_guard<std::mutex> lock(ends[i]->Mutex);
        ASSERT_EQ(ends[i]->Received, ends[i]->Sent) << "channel " << i;
    }
    for (const auto& end : ends)
        EXPECT_TRUE(ClosePipeChannel(end->Handle));
    // Once every channel is closed, the library's workers must exit.
    EXPECT_TRUE(WaitUntil([] { return CountWorkers() == 0; }));
}
