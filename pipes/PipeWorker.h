// A worker thread of the pool: it waits in epoll on its wake-up eventfd, the
// sockets of at most kMaxChannels channels and the listening sockets its
// listening server channels share, and drives those channels. Other threads
// reach it only through its command queue; it ends once it has no channel
// left and the pool agrees.
#pragma once

#include "PipeChannel.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tubelink {

class TPipePool;

class TPipeWorker : private IChannelHost {
public:
    // Channels one worker serves; the pool starts another worker beyond that.
    static constexpr int kMaxChannels = 63;

    TPipeWorker(TPipePool& pool, int number);
    TPipeWorker(const TPipeWorker&) = delete;
    TPipeWorker& operator=(const TPipeWorker&) = delete;
    // Joins the thread, which has retired or been told to stop.
    ~TPipeWorker();

    // Commands; any thread, but only while the worker is in the pool's list:
    // a retired worker has closed its descriptors.
    void Add(std::shared_ptr<TPipeChannel> channel);
    void Remove(int32_t handle);
    void Resume(int32_t handle);
    void Stop();

    // Channels given to this worker and not yet let go; the pool's lock
    // guards it.
    int Assigned = 0;

private:
    struct TCommand {
        enum class TKind { Add, Remove, Resume, Stop } Kind;
        std::shared_ptr<TPipeChannel> Channel;
        int32_t Handle = 0;
    };
    // A listening socket this worker watches for its listening channels.
    struct TListenerWatch {
        std::shared_ptr<TListener> Listener;
        int Listening = 0;  // this worker's channels waiting on it
        bool Watched = false;
        std::optional<TPipeChannel::TClock::time_point> RetryAt;  // accepting failed: try again then
    };

    void Post(TCommand command);
    void Run();
    bool RunCommands();
    void Dispatch(uint64_t key);
    void AcceptOn(uint32_t listenerId);
    void WatchListener(TListenerWatch& watch, bool watched);
    int WaitMs() const;
    void WakeDue();
    TPipeChannel* Find(int32_t handle) const;
    // Lets a channel go: unhooked, out of the list, and the pool told.
    void Drop(int32_t handle);
    void DropEnded();

    // IChannelHost
    void Watch(TPipeChannel& channel, int fd) override;
    void Unwatch(int fd) override;
    void SetListening(TPipeChannel& channel, bool listening) override;
    void Notify(TPipeChannel& channel, TNoticeKind kind, int32_t bufferSize, const uint8_t* data, size_t len) override;
    void Ended(TPipeChannel& channel) override;
    uint8_t* ReadBuffer(size_t capacity) override;
    const TTrustedPeers& Peers() override;

    TPipePool& pool_;
    const int number_;
    const int epoll_;  // both closed by the thread as it ends
    const int wake_;
    std::mutex commandsMutex_;
    std::vector<TCommand> commands_;
    std::vector<std::shared_ptr<TPipeChannel>> channels_;  // in order of arrival
    std::vector<int32_t> ended_;                           // channels that ended during this turn
    std::map<uint32_t, TListenerWatch> listeners_;
    std::vector<uint8_t> buffer_;  // as large as the largest message read so far may be
    std::thread thread_;
};

}  // namespace tubelink
