// What the Tubelink tests share: where the two test peers are, a recorder
// for channel callbacks, parameter records, and the process's thread and
// descriptor counts.
#pragma once

#include "../common/TestApplication.h"
#include "PeerProcess.h"

#include "tubelink.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline QString TubelinkPeerPath() { return QStringLiteral(TUBELINK_PEER_PATH); }
inline QString PipePeerPath() { return QStringLiteral(PIPE_PEER_PATH); }

// One callback as a test saw it.
struct TCallRecord {
    std::string Kind;   // "came", "left", "connect", "gone", "read"
    int64_t Value = 0;  // connect: the connected flag; read: the length
    std::string Data;
    std::thread::id Thread;
};

// Records the callbacks of the channels whose User it is; thread-safe.
class TCallRecorder {
public:
    void Add(const std::string& kind, int64_t value, const void* data = nullptr, int32_t len = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({kind, value, data ? std::string(static_cast<const char*>(data), size_t(len)) : "",
                          std::this_thread::get_id()});
    }
    std::vector<TCallRecord> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::vector<std::string> Kinds() {
        std::vector<std::string> kinds;
        for (const TCallRecord& call : Calls())
            kinds.push_back(call.Kind);
        return kinds;
    }
    size_t Count(const std::string& kind) {
        size_t count = 0;
        for (const TCallRecord& call : Calls())
            count += call.Kind == kind;
        return count;
    }
    // Serves the loading thread's events while it waits (for Ex channels).
    bool WaitFor(const std::string& kind, size_t count, int timeoutMs = 20000) {
        return WaitUntil([&] { return Count(kind) >= count; }, timeoutMs);
    }

    static void Came(void* user) { static_cast<TCallRecorder*>(user)->Add("came", 0); }
    static void Left(void* user) { static_cast<TCallRecorder*>(user)->Add("left", 0); }
    static void Gone(void* user) { static_cast<TCallRecorder*>(user)->Add("gone", 0); }
    static void Connect(void* user, int32_t bufSize, int32_t connected) {
        static_cast<TCallRecorder*>(user)->Add("connect", connected, nullptr, 0);
        static_cast<TCallRecorder*>(user)->lastBufSize_ = bufSize;
    }
    static void Read(void* user, const void* buf, int32_t len) {
        static_cast<TCallRecorder*>(user)->Add("read", len, buf, len);
    }
    int32_t LastBufSize() const { return lastBufSize_; }

private:
    std::mutex mutex_;
    std::vector<TCallRecord> calls_;
    std::atomic<int32_t> lastBufSize_{0};
};

// A server record whose procedures report to the recorder.
inline TPipeChannelParams ServerParams(const char* name, TCallRecorder* recorder, int32_t bufSize = 0,
                                       bool closeOnDisconnect = false) {
    TPipeChannelParams params{};
    params.PipeName = name;
    params.BufSize = bufSize;
    if (recorder) {
        params.ClientConnected = &TCallRecorder::Came;
        params.ClientLeft = &TCallRecorder::Left;
        params.Read = &TCallRecorder::Read;
        params.User = recorder;
    }
    params.CloseOnDisconnect = closeOnDisconnect ? 1 : 0;
    return params;
}

// A client record; background adds the connect-result procedure.
inline TPipeChannelParams ClientParams(const char* name, TCallRecorder* recorder, bool background = false) {
    TPipeChannelParams params{};
    params.PipeName = name;
    if (recorder) {
        params.Disconnected = &TCallRecorder::Gone;
        params.Read = &TCallRecorder::Read;
        if (background)
            params.ConnectResult = &TCallRecorder::Connect;
        params.User = recorder;
    }
    return params;
}

inline int CountEntries(const char* folder) {
    return static_cast<int>(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}
inline int CountThreads() { return CountEntries("/proc/self/task"); }
inline int CountDescriptors() { return CountEntries("/proc/self/fd"); }

// A synchronous connect to a server that is there, tried again when a busy
// machine let its 50 ms pass.
inline int32_t ConnectNow(const TPipeChannelParams& params, int32_t* bufSize = nullptr) {
    for (int attempt = 0; attempt < 100; ++attempt)
        if (const int32_t handle = ConnectToPipeChannel(params, bufSize); handle > 0)
            return handle;
    return -1;
}

// A plain client that connects in the background, once connected (the
// recorder, which must outlive the channel, gets its callbacks).
inline int32_t ConnectWaiting(const std::string& name, TCallRecorder& calls) {
    const int32_t handle = ConnectToPipeChannel(ClientParams(name.c_str(), &calls, true), nullptr);
    if (handle <= 0 || !calls.WaitFor("connect", 1) || calls.Calls().front().Value != -1)
        return -1;
    return handle;
}

// Delivers every event posted to this thread so far (the Ex notices among them).
inline void DeliverPostedEvents() { QCoreApplication::sendPostedEvents(); }

// A pipe name no other test (or test run) uses.
inline std::string UniqueName(const std::string& stem) {
    static int serial = 0;
    return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
}
