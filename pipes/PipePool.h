// All channels of the process: their handles, the listening sockets of the
// served names, and the worker threads that serve them (a new worker for
// every kMaxChannels channels; a worker ends after its last channel). The
// exports forward here. The pool's lock guards only these tables: no I/O and
// no callback runs under it, so callbacks may call every export.
#pragma once

#include "PipeChannel.h"
#include "PipePeers.h"
#include "PipeWorker.h"
#include "tubelink.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tubelink {

class TPipePool {
public:
    // Hands a notice of an Ex channel to the loading thread.
    using TPoster = std::function<void(std::shared_ptr<TChannelNotice> notice, TNoticeKind kind, int32_t bufferSize,
                                       const uint8_t* data, size_t len)>;

    // How long a client without a connect callback waits for a free server
    // instance.
    static constexpr int kConnectWaitMs = 50;

    TPipePool(TTrustedPeers peers, TPoster poster);
    TPipePool(const TPipePool&) = delete;
    TPipePool& operator=(const TPipePool&) = delete;
    // Stops and joins every worker; no callback runs afterwards.
    ~TPipePool();

    // A new channel's handle, or -1. events: notices go to the loading thread.
    int32_t Open(const TPipeChannelParams& params, bool server, bool events, int32_t* bufferSize);
    bool Close(int32_t handle);
    int32_t Write(int32_t handle, const void* data, int32_t len);
    intptr_t ApiHandle(int32_t handle);
    // The loading thread has taken enough of the channel's posted data.
    void ResumeReading(int32_t handle);

    // For the workers.
    const TTrustedPeers& Peers() const { return peers_; }
    void Post(std::shared_ptr<TChannelNotice> notice, TNoticeKind kind, int32_t bufferSize, const uint8_t* data,
              size_t len);
    // The channel ended on its own: its handle goes now, while what it still
    // has to tell stays the owner's to drop with a close of the handle.
    void ForgetEnded(TPipeChannel& channel);
    // The worker has let a channel go.
    void Release(TPipeWorker& worker);
    // A worker starts or stops watching a listening socket; false when the
    // socket is closed already.
    bool HoldListener(TListener& listener);
    void LetListenerGo(TListener& listener);
    // True when the worker has no channel and leaves the pool; it ends then.
    bool RetireIfEmpty(TPipeWorker& worker);

private:
    using TChannels = std::map<int32_t, std::shared_ptr<TPipeChannel>>;

    int32_t OpenServer(const TPipeChannelParams& params, const std::string& address, bool events);
    int32_t OpenClient(const TPipeChannelParams& params, const std::string& address, bool events, int32_t* bufferSize);
    std::shared_ptr<TPipeChannel> Find(int32_t handle);
    // Under the lock.
    int32_t NextHandle();
    void Adopt(const std::shared_ptr<TPipeChannel>& channel);
    void Forget(TChannels::iterator it);
    // A channel that ended on its own may still have its last notices to
    // tell (queued for the loading thread, or about to be delivered by its
    // worker); a close of its handle drops them.
    void KeepEndedNotice(TPipeChannel& channel);
    std::shared_ptr<TChannelNotice> TakeEndedNotice(int32_t handle);
    void CloseIfUnused(TListener& listener);
    void JoinRetired();

    const TTrustedPeers peers_;
    const TPoster poster_;
    std::mutex mutex_;
    int32_t nextHandle_ = 1;
    uint32_t nextListenerId_ = 1;
    int workersStarted_ = 0;
    TChannels channels_;
    std::map<std::string, std::shared_ptr<TListener>> listeners_;
    std::map<int32_t, std::weak_ptr<TChannelNotice>> endedNotices_;
    std::vector<std::unique_ptr<TPipeWorker>> workers_;
    std::vector<std::unique_ptr<TPipeWorker>> retired_;  // ended, not joined yet
};

}  // namespace tubelink
