/*
 * Runs pipe channels over local SOCK_SEQPACKET sockets, where each read returns one whole message.
 * TSocket owns a descriptor, shared by the channel and by any writer holding a copy. A server
 * channel listens for one client at a time, and after accept sends it a hello carrying the buffer
 * size. A client either connects at once through ConnectNow, or in the background through
 * Connecting, AwaitingHello and Connected. The host watches descriptors, calls OnReadable and
 * OnWake, and is told of ends and notices. TChannelNotice then calls the owner's functions and
 * methods under a recursive gate.
 */
#include "PipeChannel.h"

#include "PipePeers.h"
#include "PipeTrace.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tubelink {

namespace {

// Messages one channel reads before the worker turns to the others.
constexpr int kReadsPerTurn = 32;
// A background connect that found every place in the server's queue taken
// tries again after this long.
constexpr int kConnectRetryMs = 20;

// Counts the Deliver calls running on this thread, so that InCallback can tell whether the caller
// is inside one.
thread_local int tCallbackDepth = 0;

// The destructor undoes the count even when a callback throws past Guarded.
struct TCallbackScope {
    TCallbackScope() { ++tCallbackDepth; }
    ~TCallbackScope() { --tCallbackDepth; }
    TCallbackScope(const TCallbackScope&) = delete;
    TCallbackScope& operator=(const TCallbackScope&) = delete;
};

// The owner's code must not take the worker (or the loading thread's event
// loop) down with it.
template <typename Call>
void Guarded(Call call) {
    // Catches every exception type, prints one line and carries on.
    try {
        call();
    } catch (...) {
        std::fputs("tubelink: a callback raised an exception; it was dropped\n", stderr);
    }
}

bool PeerHungUp(int fd) {
    // POLLHUP and POLLERR are reported even though only POLLRDHUP is requested. A zero timeout
    // only checks what is already pending.
    pollfd state{fd, POLLRDHUP, 0};
    return poll(&state, 1, 0) == 1 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int ConnectSocket(int fd, const std::string& address) {
    sockaddr_un target;
    const socklen_t length = FillAddress(address, target);
    int result;
    do {
        result = connect(fd, reinterpret_cast<const sockaddr*>(&target), length);
    } while (result != 0 && errno == EINTR);
    // EISCONN counts as success: a repeated connect on a socket that already connected. On failure
    // errno is left from connect, and TryConnect reads it.
    return result == 0 || errno == EISCONN ? 0 : -1;
}

}  // namespace

// The descriptor is closed only when the last shared owner lets go, so a Write holding a copy
// never loses its descriptor mid-call.
TSocket::~TSocket() {
    if (fd_ >= 0)
        close(fd_);
}

// Ends both directions without closing the descriptor; the peer then reads end of stream.
void TSocket::Shutdown() { shutdown(fd_, SHUT_RDWR); }

TChannelNotice::TChannelNotice(const TPipeChannelParams& params, bool server, int32_t handle)
    : params_([&] {
          TPipeChannelParams copy = params;
          copy.PipeName = nullptr;  // the caller's text is gone after the call
          return copy;
      }()),
      server_(server),
      handle_(handle) {}

bool TChannelNotice::InCallback() { return tCallbackDepth > 0; }

// Taking and then releasing the gate waits out a Deliver already running on another thread. Inside
// a callback the wait is skipped.
void TChannelNotice::AwaitCallbacks() {
    if (InCallback())
        return;
    // A callback holds the gate while it runs; one that starts later sees
    // the channel closed.
    std::lock_guard<std::recursive_mutex> lock(gate_);
}

void TChannelNotice::CallUser(TPipeUserProc proc, const TPipeUserMethod& method) {
    void* const user = params_.User;
    // closed_ is checked again before each call, because the first callback may close the channel.
    if (proc && !closed_)
        Guarded([&] { proc(user); });
    if (method.Code && !closed_)
        Guarded([&] { method.Code(method.Object, user); });
}

void TChannelNotice::Deliver(TNoticeKind kind, int32_t bufferSize, const uint8_t* data, int32_t len) {
    // The gate is held through every callback, and this is what AwaitCallbacks waits on.
    std::lock_guard<std::recursive_mutex> lock(gate_);
    if (closed_)
        return;
    TCallbackScope scope;
    void* const user = params_.User;
    switch (kind) {
    case TNoticeKind::Connected:
    case TNoticeKind::ConnectFailed: {
        // Connect notices go to clients only.
        if (server_)
            return;
        // Connected is passed as -1 and a failed connect as 0.
        const int32_t connected = kind == TNoticeKind::Connected ? -1 : 0;
        if (params_.ConnectResult && !closed_)
            Guarded([&] { params_.ConnectResult(user, bufferSize, connected); });
        const TPipeConnectMethod& method = params_.ConnectResultMethod;
        if (method.Code && !closed_)
            Guarded([&] { method.Code(method.Object, user, bufferSize, connected); });
        return;
    }
    case TNoticeKind::ServerGone:
        if (!server_)
            CallUser(params_.Disconnected, params_.DisconnectedMethod);
        return;
    case TNoticeKind::ClientCame:
        if (server_)
            CallUser(params_.ClientConnected, params_.ClientConnectedMethod);
        return;
    case TNoticeKind::ClientLeft:
        if (server_)
            CallUser(params_.ClientLeft, params_.ClientLeftMethod);
        return;
    case TNoticeKind::Data: {
        if (params_.Read && !closed_)
            Guarded([&] { params_.Read(user, data, len); });
        const TPipeReadMethod& method = params_.ReadMethod;
        if (method.Code && !closed_)
            Guarded([&] { method.Code(method.Object, user, data, len); });
        return;
    }
    }
}

TPipeChannel::TPipeChannel(int32_t handle, const TPipeChannelParams& params, bool server, bool events)
    : handle_(handle),
      server_(server),
      events_(events),
      notice_(std::make_shared<TChannelNotice>(params, server, handle)) {}

// writeMutex_ keeps one whole Write from interleaving with another. mutex_ is held only to copy
// the socket and buffer size, so a concurrent SetConnection cannot close the descriptor mid-write.
// Returns 0 for null or empty data, and while not connected.
int32_t TPipeChannel::Write(const uint8_t* data, int32_t len) {
    if (!data || len <= 0)
        return 0;
    std::lock_guard<std::mutex> writing(writeMutex_);
    std::shared_ptr<TSocket> socket;
    int32_t chunk = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!connected_ || !socket_)
            return 0;
        socket = socket_;
        chunk = bufferSize_;
    }
    // The channel's buffer size is passed to WriteMessages as the chunk size.
    return WriteMessages(socket->Fd(), data, len, chunk);
}

int32_t TPipeChannel::BufferSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bufferSize_;
}

intptr_t TPipeChannel::ApiHandle() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns 0 while the channel has no socket.
    return socket_ ? socket_->Fd() : 0;
}

void TPipeChannel::Shutdown() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (socket_)
        socket_->Shutdown();
}

void TPipeChannel::SetConnection(std::shared_ptr<TSocket> socket, int32_t bufferSize, bool connected) {
    std::lock_guard<std::mutex> lock(mutex_);
    socket_ = std::move(socket);
    bufferSize_ = bufferSize;
    connected_ = connected;
}

std::shared_ptr<TSocket> TPipeChannel::Connection() {
    std::lock_guard<std::mutex> lock(mutex_);
    return socket_;
}

void TPipeChannel::Detach(IChannelHost& host) {
    // The descriptor is unwatched before shutdown, so the host gets no more wakeups for it.
    if (const auto socket = Connection()) {
        host.Unwatch(socket->Fd());
        socket->Shutdown();
    }
}

void TPipeChannel::Pause(IChannelHost& host) {
    // Calling Pause or Resume twice does nothing the second time; watching resumes only on a real
    // change.
    if (paused_)
        return;
    paused_ = true;
    if (const auto socket = Connection())
        host.Unwatch(socket->Fd());
}

void TPipeChannel::Resume(IChannelHost& host) {
    if (!paused_)
        return;
    paused_ = false;
    if (const auto socket = Connection())
        host.Watch(*this, socket->Fd());
}

TPipeChannel::TTurn TPipeChannel::ReadTurn(IChannelHost& host) {
    const auto socket = Connection();
    if (!socket)
        return TTurn::Broken;
    const auto capacity = static_cast<size_t>(BufferSize());
    uint8_t* const buffer = host.ReadBuffer(capacity);
    // At most 32 messages are read per turn, so one busy channel cannot starve the rest. Example:
    // with 40 queued, 32 are delivered now and 8 after the next wait.
    for (int i = 0; i < kReadsPerTurn; ++i) {
        const TReadResult read = ReadMessage(socket->Fd(), buffer, capacity);
        switch (read.Kind) {
        case TReadKind::Message:
            host.Notify(*this, TNoticeKind::Data, 0, buffer, read.Size);
            // A Data callback that pauses the channel stops the loop straight after its own
            // message.
            if (paused_)
                return TTurn::Paused;
            break;
        case TReadKind::Empty: break;  // carries nothing to deliver
        case TReadKind::WouldBlock: return TTurn::Drained;
        case TReadKind::Oversized:  // never delivered in part: the connection ends on both sides
            qCDebug(lcPipes) << "channel" << Handle() << "ended: a message over its buffer of" << capacity << "bytes";
            return TTurn::Broken;
        case TReadKind::Closed:
        case TReadKind::Failed: return TTurn::Broken;
        }
    }
    return TTurn::Drained;  // the rest is reported again by the next wait
}

TServerChannel::TServerChannel(int32_t handle, const TPipeChannelParams& params, bool events,
                               std::shared_ptr<TListener> listener, int32_t bufferSize)
    : TPipeChannel(handle, params, true, events),
      listener_(std::move(listener)),
      ownBufferSize_(bufferSize),
      closeOnDisconnect_(params.CloseOnDisconnect != 0) {
    // A server starts with no connection; ownBufferSize_ is reused for each client.
    SetConnection(nullptr, bufferSize, false);
}

intptr_t TServerChannel::ApiHandle() {
    const intptr_t connection = TPipeChannel::ApiHandle();
    // Returns the client's descriptor while one is connected, and the listener's descriptor
    // otherwise.
    return connection ? connection : listener_->Fd;
}

void TServerChannel::Listen(IChannelHost& host, bool listening) {
    // The host is told only when the listening state actually changes.
    if (listening_ == listening)
        return;
    listening_ = listening;
    host.SetListening(*this, listening);
}

void TServerChannel::Start(IChannelHost& host) { Listen(host, true); }

void TServerChannel::TakeClient(IChannelHost& host, std::shared_ptr<TSocket> socket) {
    // Listening stops first, so only one client is served at a time.
    Listen(host, false);
    const int fd = socket->Fd();
    SetConnection(std::move(socket), ownBufferSize_, true);
    host.Watch(*this, fd);
    // The owner is notified only after the socket is set and watched, so a Write from the
    // ClientCame callback already has a connection.
    host.Notify(*this, TNoticeKind::ClientCame, 0, nullptr, 0);
}

void TServerChannel::OnReadable(IChannelHost& host) {
    if (ReadTurn(host) == TTurn::Broken)
        ClientLeft(host);
}

void TServerChannel::ClientLeft(IChannelHost& host) {
    TPipeChannel::Detach(host);
    SetConnection(nullptr, ownBufferSize_, false);
    Resume(host);  // a paused read belongs to the connection that ended
    // With close-on-disconnect, the host is told of the end before the owner's notice.
    if (closeOnDisconnect_)
        host.Ended(*this);
    host.Notify(*this, TNoticeKind::ClientLeft, 0, nullptr, 0);
    if (!closeOnDisconnect_ && !Notice().Closed())  // a closed channel only waits to be let go
        Listen(host, true);
}

void TServerChannel::Detach(IChannelHost& host) {
    TPipeChannel::Detach(host);
    Listen(host, false);
}

TClientChannel::TClientChannel(int32_t handle, const TPipeChannelParams& params, bool events,
                               std::shared_ptr<TSocket> socket, int32_t bufferSize)
    : TPipeChannel(handle, params, false, events), stage_(TStage::Connected) {
    SetConnection(std::move(socket), bufferSize, true);
}

TClientChannel::TClientChannel(int32_t handle, const TPipeChannelParams& params, bool events, std::string address,
                               std::shared_ptr<TSocket> socket)
    : TPipeChannel(handle, params, false, events), address_(std::move(address)), stage_(TStage::Connecting) {
    // The buffer size stays 0 and Write returns 0 until the hello arrives.
    SetConnection(std::move(socket), 0, false);
}

void TClientChannel::Start(IChannelHost& host) {
    if (stage_ == TStage::Connected)
        host.Watch(*this, Connection()->Fd());
    else
        TryConnect(host);
}

void TClientChannel::OnWake(IChannelHost& host) {
    // Only a connect that is still pending acts on a wake.
    if (stage_ == TStage::Connecting)
        TryConnect(host);
}

void TClientChannel::TryConnect(IChannelHost& host) {
    // retryAt_ is set again only on EAGAIN, so any other outcome ends the waiting.
    retryAt_.reset();
    const int fd = Connection()->Fd();
    if (ConnectSocket(fd, address_) != 0) {
        // A full queue at the server is a wait for a free instance; no server
        // at all ends the connect.
        if (errno == EAGAIN)
            retryAt_ = TClock::now() + std::chrono::milliseconds(kConnectRetryMs);
        else
            Fail(host);
        return;
    }
    // A peer that is not trusted ends the connect with ConnectFailed, as if no server had
    // answered.
    if (!host.Peers().TrustsPeerOf(fd)) {
        Fail(host);
        return;
    }
    // Connected at the socket level, but connected_ stays false until the hello arrives, so writes
    // are still refused.
    stage_ = TStage::AwaitingHello;
    host.Watch(*this, fd);
}

void TClientChannel::OnReadable(IChannelHost& host) {
    if (stage_ == TStage::AwaitingHello) {
        ReadHello(host);
        return;
    }
    if (stage_ != TStage::Connected || ReadTurn(host) != TTurn::Broken)
        return;
    TPipeChannel::Detach(host);
    host.Ended(*this);
    host.Notify(*this, TNoticeKind::ServerGone, 0, nullptr, 0);
}

void TClientChannel::ReadHello(IChannelHost& host) {
    const auto socket = Connection();
    uint8_t* const buffer = host.ReadBuffer(kHelloSize);
    const TReadResult read = ReadMessage(socket->Fd(), buffer, kHelloSize);
    // No hello yet; the next readable event tries again.
    if (read.Kind == TReadKind::WouldBlock)
        return;
    // Anything other than a whole message that ParseHello accepts fails the connect.
    const auto bufferSize = read.Kind == TReadKind::Message ? ParseHello(buffer, read.Size) : std::optional<int32_t>();
    if (!bufferSize || !PrepareConnection(socket->Fd(), *bufferSize)) {
        Fail(host);
        return;
    }
    stage_ = TStage::Connected;
    // Only now does Write accept data, using the size the server sent.
    SetConnection(socket, *bufferSize, true);
    host.Notify(*this, TNoticeKind::Connected, *bufferSize, nullptr, 0);
}

void TClientChannel::Fail(IChannelHost& host) {
    // Detach, then Ended, then the notice: the same order as a lost server in OnReadable.
    TPipeChannel::Detach(host);
    host.Ended(*this);
    host.Notify(*this, TNoticeKind::ConnectFailed, 0, nullptr, 0);
}

TAcceptStep AcceptClient(int listenerFd, int32_t bufferSize, const TTrustedPeers& peers,
                         std::shared_ptr<TSocket>& socket) {
    // Empty means the queue is drained. Dropped covers a passing error or a refused client, and
    // the caller can accept again. Failed covers any other error. socket is set only on Taken.
    const int fd = accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case EAGAIN: return TAcceptStep::Empty;
        case EINTR:
        case ECONNABORTED: return TAcceptStep::Dropped;
        default: return TAcceptStep::Failed;
        }
    }
    // The descriptor is owned from here on, so each Dropped return closes it.
    auto accepted = std::make_shared<TSocket>(fd);
    // A client that gave up while it waited in the queue is no client: it
    // must not show as connected and gone again.
    if (!peers.TrustsPeerOf(fd) || PeerHungUp(fd) || !PrepareConnection(fd, bufferSize))
        return TAcceptStep::Dropped;
    const auto hello = MakeHello(bufferSize);
    // The hello is sent without blocking. A short or failed send drops the client, which then
    // never reports as connected.
    if (send(fd, hello.data(), hello.size(), MSG_DONTWAIT | MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size()))
        return TAcceptStep::Dropped;
    socket = std::move(accepted);
    return TAcceptStep::Taken;
}

int ListenAt(const std::string& address) {
    // The listener is non-blocking, so AcceptClient gets EAGAIN instead of waiting. bind fails
    // when something already holds the address.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un local;
    const socklen_t length = FillAddress(address, local);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), length) != 0 || listen(fd, SOMAXCONN) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::shared_ptr<TSocket> ConnectNow(const std::string& address, const TTrustedPeers& peers, int waitMs,
                                    int32_t& bufferSize) {
    using TClock = std::chrono::steady_clock;
    const auto deadline = TClock::now() + std::chrono::milliseconds(waitMs);
    // Blocking, unlike NewClientSocket, so connect can wait within SO_SNDTIMEO.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    auto socket = std::make_shared<TSocket>(fd);
    // A full server queue makes connect wait, but no longer than the whole
    // connect may take; no server at all fails at once.
    const timeval limit{waitMs / 1000, (waitMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (ConnectSocket(fd, address) != 0 || !peers.TrustsPeerOf(fd))
        return nullptr;
    std::array<uint8_t, kHelloSize> hello{};
    for (;;) {
        // The remaining time is recomputed on each pass, so all the waits together never pass the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
        pollfd state{fd, POLLIN, 0};
        if (left <= 0 || poll(&state, 1, static_cast<int>(left)) == 0)
            return nullptr;  // every instance is busy: no hello in time
        const TReadResult read = ReadMessage(fd, hello.data(), hello.size());
        // A wakeup with nothing to read goes back to poll with the time that is left.
        if (read.Kind == TReadKind::WouldBlock)
            continue;
        const auto size = read.Kind == TReadKind::Message ? ParseHello(hello.data(), read.Size) : std::nullopt;
        if (!size || !PrepareConnection(fd, *size))
            return nullptr;
        bufferSize = *size;
        return socket;
    }
}

std::shared_ptr<TSocket> NewClientSocket() {
    // Non-blocking, so TryConnect's connect returns at once, with EAGAIN on a full queue.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd < 0 ? nullptr : std::make_shared<TSocket>(fd);
}

}  // namespace tubelink
