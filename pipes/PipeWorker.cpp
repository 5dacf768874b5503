/*
 * Runs one worker thread's loop: each turn it may retire when it has no channel, waits in epoll on
 * the wake-up eventfd, channel sockets and listening sockets, handles what came in, then fires due
 * timers. Other threads queue commands under commandsMutex_ and bump the eventfd; the loop swaps
 * the queue out and runs them in order. Channels call back through the IChannelHost methods to
 * watch sockets, share listeners, pass on notices and report their end. An ended handle waits in
 * ended_ and is dropped only after the current step, once the channel's own call has returned.
 */
#include "PipeWorker.h"

#include "PipePool.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace tubelink {

namespace {

// epoll keys: 0 the wake-up descriptor, a channel's handle (1..2^31-1) for
// its socket, and this tag with the listener's id for a listening socket.
constexpr uint64_t kWakeKey = 0;
// Handles are positive int32 values, so they stay below bit 32; a listener's key is this bit OR
// its 32-bit id, e.g. id 5 gives 0x100000005, and Dispatch tests and masks the bit.
constexpr uint64_t kListenerTag = uint64_t(1) << 32;

// A listening socket the system would not accept from (descriptors used up)
// is looked at again after this long instead of waking the worker at once.
constexpr int kAcceptRetryMs = 100;

}  // namespace

TPipeWorker::TPipeWorker(TPipePool& pool, int number)
    : pool_(pool),
      number_(number),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeKey;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake);
    // thread_ is the last member set, so Run starts with epoll_ and wake_ ready and the eventfd
    // already registered.
    thread_ = std::thread([this] { Run(); });
}

TPipeWorker::~TPipeWorker() {
    if (thread_.joinable())
        thread_.join();
}

void TPipeWorker::Add(std::shared_ptr<TPipeChannel> channel) { Post({TCommand::TKind::Add, std::move(channel)}); }

void TPipeWorker::Remove(int32_t handle) { Post({TCommand::TKind::Remove, nullptr, handle}); }

void TPipeWorker::Resume(int32_t handle) { Post({TCommand::TKind::Resume, nullptr, handle}); }

void TPipeWorker::Stop() { Post({TCommand::TKind::Stop, nullptr}); }

// An eventfd adds up its writes, so several posts before the thread wakes give one EPOLLIN, and
// one read in RunCommands clears them all.
void TPipeWorker::Post(TCommand command) {
    {
        std::lock_guard<std::mutex> lock(commandsMutex_);
        commands_.push_back(std::move(command));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
}

void TPipeWorker::Run() {
    const std::string name = "tubelink-w" + std::to_string(number_);
    // Thread names are limited to 15 bytes and a terminator, hence the cut; "tubelink-w12" fits
    // whole.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    // Room for every channel and the wake-up descriptor; epoll is level-triggered here, so events
    // beyond the array come back from the next epoll_wait.
    epoll_event events[TPipeWorker::kMaxChannels + 1];
    for (bool running = true; running;) {
        // On false the worker keeps waiting, for instance for an Add still in its queue.
        if (channels_.empty() && pool_.RetireIfEmpty(*this))
            break;
        const int count = epoll_wait(epoll_, events, static_cast<int>(std::size(events)), WaitMs());
        // Once a Stop is seen, the remaining events of this batch are not handled.
        for (int i = 0; i < count && running; ++i) {
            // The commands run when the wake-up descriptor says there are some.
            if (events[i].data.u64 == kWakeKey)
                running = RunCommands();
            else
                Dispatch(events[i].data.u64);
        }
        // Also runs after a timeout or an interrupted wait, when count is 0 or -1.
        if (running)
            WakeDue();
    }
    // Stopped or retired: the sockets close with the channels, and nobody is
    // told any more.
    channels_.clear();
    for (const auto& [id, watch] : listeners_) {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, watch.Listener->Fd, nullptr);
        pool_.LetListenerGo(*watch.Listener);
    }
    listeners_.clear();
    close(wake_);
    close(epoll_);
}

// The queue is swapped out under the lock, so commands posted meanwhile bump the eventfd again and
// run next turn; a Stop returns at once and the later commands of the batch are not run.
bool TPipeWorker::RunCommands() {
    uint64_t wakeUps = 0;
    [[maybe_unused]] const ssize_t size = read(wake_, &wakeUps, sizeof wakeUps);
    std::vector<TCommand> commands;
    {
        std::lock_guard<std::mutex> lock(commandsMutex_);
        commands.swap(commands_);
    }
    for (TCommand& command : commands) {
        switch (command.Kind) {
        case TCommand::TKind::Stop: return false;
        case TCommand::TKind::Add:
            // In the list before Start, so callbacks during Start can find it.
            channels_.push_back(command.Channel);
            command.Channel->Start(*this);
            break;
        case TCommand::TKind::Remove: Drop(command.Handle); break;
        // While posted data is still at or over the limit, the channel stays paused until a later
        // Resume finds it below.
        case TCommand::TKind::Resume:
            if (TPipeChannel* channel = Find(command.Handle);
                channel && channel->Notice().PostedBytes < kPostedDataLimit)
                channel->Resume(*this);
            break;
        }
        // After each command, so a channel that ended in Start or Resume is let go before a later
        // command names it.
        DropEnded();
    }
    return true;
}

void TPipeWorker::Dispatch(uint64_t key) {
    if (key & kListenerTag) {
        AcceptOn(static_cast<uint32_t>(key & ~kListenerTag));
    } else if (TPipeChannel* channel = Find(static_cast<int32_t>(key)); channel && !channel->Paused()) {
        channel->OnReadable(*this);
    }
    DropEnded();
}

// Accepts until nothing waits, no channel can take a connection, or accepting fails; the watch is
// looked up afresh each round, so an entry erased meanwhile ends the loop.
void TPipeWorker::AcceptOn(uint32_t listenerId) {
    for (;;) {
        const auto watch = listeners_.find(listenerId);
        if (watch == listeners_.end())
            return;
        // The copy keeps the listener alive through the round even if its watch entry goes.
        const std::shared_ptr<TListener> listener = watch->second.Listener;
        // The first channel in order of arrival that listens and is not being
        // closed takes the connection.
        TServerChannel* taker = nullptr;
        for (const auto& channel : channels_) {
            auto* server = channel->Server() ? static_cast<TServerChannel*>(channel.get()) : nullptr;
            if (server && server->Listening() && server->Listener() == listener && !server->Notice().Closed()) {
                taker = server;
                break;
            }
        }
        if (!taker)
            return;
        std::shared_ptr<TSocket> socket;
        switch (AcceptClient(listener->Fd, taker->OwnBufferSize(), Peers(), socket)) {
        case TAcceptStep::Taken: taker->TakeClient(*this, std::move(socket)); break;
        case TAcceptStep::Dropped: break;
        case TAcceptStep::Empty: return;
        // Unwatched because a level-triggered socket that cannot be accepted from would wake the
        // loop at once; WaitMs wakes by RetryAt and WakeDue watches it again.
        case TAcceptStep::Failed:
            watch->second.RetryAt = TPipeChannel::TClock::now() + std::chrono::milliseconds(kAcceptRetryMs);
            WatchListener(watch->second, false);
            return;
        }
    }
}

void TPipeWorker::WatchListener(TListenerWatch& watch, bool watched) {
    // No change while the wanted state holds; during a back-off, watching waits for WakeDue, which
    // clears RetryAt first.
    if (watched == watch.Watched || (watched && watch.RetryAt))
        return;
    const int fd = watch.Listener->Fd;
    if (watched) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kListenerTag | watch.Listener->Id;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    } else {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    }
    watch.Watched = watched;
}

int TPipeWorker::WaitMs() const {
    std::optional<TPipeChannel::TClock::time_point> next;
    const auto earlier = [&next](const std::optional<TPipeChannel::TClock::time_point>& at) {
        if (at && (!next || *at < *next))
            next = at;
    };
    for (const auto& channel : channels_)
        earlier(channel->WakeAt());
    for (const auto& [id, watch] : listeners_)
        earlier(watch.RetryAt);
    if (!next)
        return -1;  // an idle worker waits without a time limit
    // Rounded up, so 0.3 ms left waits 1 ms instead of 0 and the loop does not spin; a time
    // already past gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - TPipeChannel::TClock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

void TPipeWorker::WakeDue() {
    const auto now = TPipeChannel::TClock::now();
    // Handles are collected first and looked up again, since OnWake and DropEnded may erase from
    // channels_ while it is walked.
    std::vector<int32_t> due;
    for (const auto& channel : channels_)
        if (const auto at = channel->WakeAt(); at && *at <= now)
            due.push_back(channel->Handle());
    for (const int32_t handle : due) {
        if (TPipeChannel* channel = Find(handle))
            channel->OnWake(*this);
        DropEnded();
    }
    for (auto& [id, watch] : listeners_) {
        if (watch.RetryAt && *watch.RetryAt <= now) {
            watch.RetryAt.reset();
            WatchListener(watch, true);
        }
    }
}

TPipeChannel* TPipeWorker::Find(int32_t handle) const {
    const auto it = std::find_if(channels_.begin(), channels_.end(),
                                 [handle](const auto& channel) { return channel->Handle() == handle; });
    return it == channels_.end() ? nullptr : it->get();
}

void TPipeWorker::Drop(int32_t handle) {
    const auto it = std::find_if(channels_.begin(), channels_.end(),
                                 [handle](const auto& channel) { return channel->Handle() == handle; });
    if (it == channels_.end())
        return;  // it ended on its own before the owner's close arrived
    // The copy keeps the channel alive through Detach after it leaves the list; Release then tells
    // the pool.
    const std::shared_ptr<TPipeChannel> channel = *it;
    channels_.erase(it);
    channel->Detach(*this);
    pool_.Release(*this);
}

void TPipeWorker::DropEnded() {
    // Swapped out, so handles that end while dropping go to a fresh list instead of the one being
    // walked.
    std::vector<int32_t> ended;
    ended.swap(ended_);
    for (const int32_t handle : ended)
        Drop(handle);
}

void TPipeWorker::Watch(TPipeChannel& channel, int fd) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = static_cast<uint64_t>(channel.Handle());
    // A descriptor already in epoll gets its event updated instead of failing; EPOLLRDHUP reports
    // the peer's hang-up.
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0 && errno == EEXIST)
        epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
}

void TPipeWorker::Unwatch(int fd) { epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr); }

// Counts this worker's listening channels per listener: the first asks the pool to hold it, later
// ones only count, and the last to stop unwatches it and lets it go.
void TPipeWorker::SetListening(TPipeChannel& channel, bool listening) {
    const std::shared_ptr<TListener>& listener = static_cast<TServerChannel&>(channel).Listener();
    if (listening) {
        if (!listeners_.count(listener->Id) && !pool_.HoldListener(*listener))
            return;  // the name was given up meanwhile
        TListenerWatch& watch = listeners_[listener->Id];
        watch.Listener = listener;
        ++watch.Listening;
        WatchListener(watch, true);
        return;
    }
    const auto it = listeners_.find(listener->Id);
    if (it == listeners_.end() || --it->second.Listening > 0)
        return;
    WatchListener(it->second, false);
    listeners_.erase(it);
    // Out of this worker's epoll before the pool may close it.
    pool_.LetListenerGo(*listener);
}

void TPipeWorker::Notify(TPipeChannel& channel, TNoticeKind kind, int32_t bufferSize, const uint8_t* data, size_t len) {
    // Without events the notice is delivered on this worker thread; with them it goes to the
    // loading thread and its data bytes count until a Resume.
    if (!channel.Events()) {
        channel.Notice().Deliver(kind, bufferSize, data, static_cast<int32_t>(len));
        return;
    }
    if (kind == TNoticeKind::Data)
        channel.Notice().PostedBytes += static_cast<int64_t>(len);
    pool_.Post(channel.SharedNotice(), kind, bufferSize, data, len);
    if (kind == TNoticeKind::Data && channel.Notice().PostedBytes >= kPostedDataLimit)
        channel.Pause(*this);
}

void TPipeWorker::Ended(TPipeChannel& channel) {
    // The pool forgets the handle now; the channel leaves this worker's list at the next
    // DropEnded.
    pool_.ForgetEnded(channel);
    ended_.push_back(channel.Handle());
}

const TTrustedPeers& TPipeWorker::Peers() { return pool_.Peers(); }

uint8_t* TPipeWorker::ReadBuffer(size_t capacity) {
    // Only as large as the channels need: a buffer of the largest size
    // would come from a separate mapping, which copies into it several times
    // slower on some machines.
    if (buffer_.size() < capacity)
        buffer_.resize(capacity);
    return buffer_.data();
}

}  // namespace tubelink
