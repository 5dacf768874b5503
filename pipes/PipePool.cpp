/*
 * Keeps open channels by handle and spreads them over worker threads, each taking up to
 * TPipeWorker::kMaxChannels. Open makes a server instance that shares its name's listener, or a
 * client connected now or in the background; Close, Write and ApiHandle find channels under the
 * one mutex. A channel that ends on its own goes through ForgetEnded, which keeps its notice so a
 * later Close can still silence it. A listener is closed once it has neither instances nor
 * watching workers; empty workers retire and are joined on the next Open or at destruction.
 */
#include "PipePool.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tubelink {

namespace {

// Only this machine's pipes are reachable: no name, an empty one or ".".
bool LocalMachine(const char* serverName) {
    return !serverName || serverName[0] == '\0' || std::strcmp(serverName, ".") == 0;
}

bool ConnectsInBackground(const TPipeChannelParams& params) {
    // A connect-result callback, in either form, asks for a background connect; otherwise Open
    // blocks up to kConnectWaitMs.
    return params.ConnectResult || params.ConnectResultMethod.Code;
}

}  // namespace

TPipePool::TPipePool(TTrustedPeers peers, TPoster poster) : peers_(std::move(peers)), poster_(std::move(poster)) {}

TPipePool::~TPipePool() {
    std::vector<std::unique_ptr<TPipeWorker>> workers;
    {
        // Told under the lock: none of them can retire (and close its wake-up
        // descriptor) before it hears.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& worker : workers_) {
            worker->Stop();
            workers.push_back(std::move(worker));
        }
        for (auto& worker : retired_)
            workers.push_back(std::move(worker));
        workers_.clear();
        retired_.clear();
    }
    workers.clear();  // joins each
    // With every worker joined no other thread touches channels or listeners, so the remaining
    // listener descriptors close without the lock.
    channels_.clear();
    for (const auto& [address, listener] : listeners_)
        close(listener->Fd);
    listeners_.clear();
}

int32_t TPipePool::Open(const TPipeChannelParams& params, bool server, bool events, int32_t* bufferSize) {
    // Each Open first joins workers that retired since the last call.
    JoinRetired();
    const auto address = AddressName(params.PipeName);
    if (!address)
        return -1;
    return server ? OpenServer(params, *address, events) : OpenClient(params, *address, events, bufferSize);
}

int32_t TPipePool::OpenServer(const TPipeChannelParams& params, const std::string& address, bool events) {
    // BufSize 0 picks kDefaultBufferSize; a negative size or one above kMaxBufferSize refuses the
    // open.
    const int32_t bufferSize = params.BufSize == 0 ? kDefaultBufferSize : params.BufSize;
    if (bufferSize < 0 || bufferSize > kMaxBufferSize)
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] inserts an empty entry for a new name, so the failure path below must erase it
    // before returning.
    std::shared_ptr<TListener>& listener = listeners_[address];
    if (!listener) {
        // Another process serving the name holds the address.
        const int fd = ListenAt(address);
        if (fd < 0) {
            listeners_.erase(address);
            return -1;
        }
        listener = std::make_shared<TListener>(address, fd, nextListenerId_++);
    }
    // Refused when the name already has kMaxInstances instances or handles have run out; a
    // listener made just now then has no instance, and CloseIfUnused gives the name back.
    const int32_t handle = listener->Instances < kMaxInstances ? NextHandle() : -1;
    if (handle < 0) {
        CloseIfUnused(*listener);
        return -1;
    }
    // Counted under the lock that made or found the listener, so a sibling's close cannot drop the
    // count to zero and close the socket in between.
    ++listener->Instances;
    Adopt(std::make_shared<TServerChannel>(handle, params, events, listener, bufferSize));
    return handle;
}

int32_t TPipePool::OpenClient(const TPipeChannelParams& params, const std::string& address, bool events,
                              int32_t* bufferSize) {
    if (!LocalMachine(params.ServerName))
        return -1;
    std::shared_ptr<TSocket> socket;
    int32_t connectedSize = 0;
    const bool background = ConnectsInBackground(params);
    // The connect runs before the lock is taken, so a blocking ConnectNow does not stall other
    // threads' calls into the pool.
    if (background)
        socket = NewClientSocket();
    else
        socket = ConnectNow(address, peers_, kConnectWaitMs, connectedSize);
    if (!socket)
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t handle = NextHandle();
    // When handles run out, the socket just made is released with the local shared_ptr.
    if (handle < 0)
        return -1;
    if (background)
        Adopt(std::make_shared<TClientChannel>(handle, params, events, address, std::move(socket)));
    else
        Adopt(std::make_shared<TClientChannel>(handle, params, events, std::move(socket), connectedSize));
    if (bufferSize)
        *bufferSize = connectedSize;  // 0 while a background connect runs
    return handle;
}

int32_t TPipePool::NextHandle() {
    if (nextHandle_ == std::numeric_limits<int32_t>::max())
        return -1;  // handles are never used twice
    return nextHandle_++;
}

void TPipePool::Adopt(const std::shared_ptr<TPipeChannel>& channel) {
    // First fit: the earliest worker with room takes the channel; a new one, numbered by
    // workersStarted_, starts only when all are full.
    auto worker = std::find_if(workers_.begin(), workers_.end(),
                               [](const auto& candidate) { return candidate->Assigned < TPipeWorker::kMaxChannels; });
    if (worker == workers_.end()) {
        workers_.push_back(std::make_unique<TPipeWorker>(*this, ++workersStarted_));
        worker = std::prev(workers_.end());
    }
    // Assigned rises here under the lock and falls in Release, so RetireIfEmpty cannot retire a
    // worker that was just given a channel.
    ++(*worker)->Assigned;
    channel->Worker = worker->get();
    channels_[channel->Handle()] = channel;
    (*worker)->Add(channel);
}

bool TPipePool::Close(int32_t handle) {
    std::shared_ptr<TPipeChannel> channel;
    std::shared_ptr<TChannelNotice> endedNotice;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = channels_.find(handle);
        if (it != channels_.end()) {
            channel = it->second;
            // Forget drops the handle and, for a server, its share of the listener.
            Forget(it);
            // The channel is still counted in its worker, so the worker is there.
            channel->Worker->Remove(handle);
        } else {
            endedNotice = TakeEndedNotice(handle);
        }
    }
    if (endedNotice) {
        // It ended on its own; what it has not told yet goes unheard. Once
        // it told everything, its handle is simply gone.
        const bool untold = endedNotice->Queued > 0;
        endedNotice->Close();
        endedNotice->AwaitCallbacks();
        return untold;
    }
    if (!channel)
        return false;
    // No callback starts from here; the peer reads the close at once, and a
    // callback still running (maybe in a write to this peer) ends before we
    // return.
    channel->Notice().Close();
    channel->Shutdown();
    channel->Notice().AwaitCallbacks();
    return true;
}

int32_t TPipePool::Write(int32_t handle, const void* data, int32_t len) {
    // A null buffer or a non-positive length writes nothing and returns 0, as does an unknown
    // handle.
    if (!data || len <= 0)
        return 0;
    const auto channel = Find(handle);
    return channel ? channel->Write(static_cast<const uint8_t*>(data), len) : 0;
}

intptr_t TPipePool::ApiHandle(int32_t handle) {
    const auto channel = Find(handle);
    return channel ? channel->ApiHandle() : 0;
}

void TPipePool::ResumeReading(int32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = channels_.find(handle);
    // Called under the lock, as in Close: a channel still in the map is counted in its worker, so
    // the worker exists.
    if (it != channels_.end())
        it->second->Worker->Resume(handle);
}

std::shared_ptr<TPipeChannel> TPipePool::Find(int32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = channels_.find(handle);
    // The returned reference keeps the channel alive for the caller's write even if Close runs
    // meanwhile.
    return it == channels_.end() ? nullptr : it->second;
}

void TPipePool::Post(std::shared_ptr<TChannelNotice> notice, TNoticeKind kind, int32_t bufferSize, const uint8_t* data,
                     size_t len) {
    poster_(std::move(notice), kind, bufferSize, data, len);
}

void TPipePool::KeepEndedNotice(TPipeChannel& channel) {
    // Entries whose notice has been freed are pruned on each insert, so the map holds only notices
    // that something still references.
    std::erase_if(endedNotices_, [](const auto& entry) { return entry.second.expired(); });
    endedNotices_[channel.Handle()] = channel.SharedNotice();
}

std::shared_ptr<TChannelNotice> TPipePool::TakeEndedNotice(int32_t handle) {
    const auto it = endedNotices_.find(handle);
    if (it == endedNotices_.end())
        return nullptr;
    // An expired entry yields nullptr, so Close then reports the handle as unknown.
    std::shared_ptr<TChannelNotice> notice = it->second.lock();
    endedNotices_.erase(it);
    return notice;
}

void TPipePool::Forget(TChannels::iterator it) {
    if (it->second->Server()) {
        // The listener is settled before the map entry goes, because erasing it may drop the last
        // reference to the channel, which owns the listener.
        TListener& listener = *static_cast<TServerChannel&>(*it->second).Listener();
        --listener.Instances;
        CloseIfUnused(listener);
    }
    channels_.erase(it);
}

// A worker asking to watch a listener that is already closed gets false instead of a closed
// descriptor.
bool TPipePool::HoldListener(TListener& listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (listener.Closed)
        return false;
    ++listener.Watchers;
    return true;
}

void TPipePool::LetListenerGo(TListener& listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    --listener.Watchers;
    // The last watcher leaving may close the socket, if no instance remains.
    CloseIfUnused(listener);
}

void TPipePool::CloseIfUnused(TListener& listener) {
    // The last instance of a name gives the name back.
    if (listener.Instances > 0 || listener.Watchers > 0 || listener.Closed)
        return;
    listener.Closed = true;
    close(listener.Fd);
    // Copied first because the map entry may hold the last reference to the listener, and erase
    // would then free the string the key refers to.
    const std::string address = listener.Address;
    listeners_.erase(address);  // may free the listener
}

void TPipePool::ForgetEnded(TPipeChannel& channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = channels_.find(channel.Handle());
    // Does nothing when the owner's Close already removed the handle, so an ended notice is kept
    // only for a channel the owner has not closed.
    if (it != channels_.end() && it->second.get() == &channel) {
        KeepEndedNotice(channel);
        Forget(it);
    }
}

void TPipePool::Release(TPipeWorker& worker) {
    std::lock_guard<std::mutex> lock(mutex_);
    --worker.Assigned;
}

bool TPipePool::RetireIfEmpty(TPipeWorker& worker) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Refused while any channel is assigned; a true result means the worker is out of workers_, so
    // Adopt can no longer pick it.
    if (worker.Assigned > 0)
        return false;
    const auto it = std::find_if(workers_.begin(), workers_.end(),
                                 [&worker](const auto& candidate) { return candidate.get() == &worker; });
    if (it != workers_.end()) {
        retired_.push_back(std::move(*it));
        workers_.erase(it);
    }
    return true;
}

void TPipePool::JoinRetired() {
    std::vector<std::unique_ptr<TPipeWorker>> retired;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out under the lock; destroying the workers when retired leaves scope joins them
        // without holding the pool's lock.
        retired.swap(retired_);
    }
    // Each has left its loop or is about to: joining takes no time.
}

}  // namespace tubelink
