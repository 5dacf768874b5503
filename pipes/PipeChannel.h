// One end of a pipe: a server channel (one instance of a pipe name, taking
// one client at a time from the name's shared listening socket) or a client
// channel (connected now, or connecting in the background until a server
// instance says hello). A worker thread drives each channel through
// IChannelHost; writes, look-ups and closing come from any thread.
#pragma once

#include "PipeWire.h"
#include "tubelink.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tubelink {

class TTrustedPeers;

// While this many bytes of a channel's messages wait for the loading thread,
// the channel is not read: memory stays bounded and nothing is dropped.
constexpr int64_t kPostedDataLimit = 1 << 20;

// What a channel reports to its owner; the numbers are the notice types the
// owner's callbacks are chosen by.
enum class TNoticeKind : int32_t {
    Connected = 1,      // client: connected
    ServerGone = 2,     // client: the server went away
    ClientCame = 3,     // server: a client connected
    ClientLeft = 4,     // server: the client left
    Data = 5,           // a message arrived
    ConnectFailed = 17  // client: connecting failed
};

// A socket descriptor, closed with the last reference: a writer keeps the
// socket it writes on alive even when its channel moves on.
class TSocket {
public:
    explicit TSocket(int fd) : fd_(fd) {}
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    ~TSocket();

    int Fd() const { return fd_; }
    // Ends both directions: the peer reads the close, a blocked writer wakes.
    void Shutdown();

private:
    const int fd_;
};

// The listening socket of one pipe name, shared by the name's server
// channels. The pool closes it, under its lock, once no server channel has
// the name and no worker watches the socket: a name closed and served again
// at once keeps its socket, and no worker meets a closed descriptor.
struct TListener {
    TListener(std::string address, int fd, uint32_t id) : Address(std::move(address)), Fd(fd), Id(id) {}

    const std::string Address;
    const int Fd;
    const uint32_t Id;
    // The pool's lock guards these.
    int Instances = 0;  // server channels of the name
    int Watchers = 0;   // workers that watch the socket
    bool Closed = false;
};

// A channel's callbacks and the gate that keeps them from running after the
// owner closed the channel. Direct channels call it from their worker;
// channels of the Ex functions from the loading thread's events, which keep
// the notice alive while they wait.
class TChannelNotice {
public:
    TChannelNotice(const TPipeChannelParams& params, bool server, int32_t handle);

    int32_t Handle() const { return handle_; }
    // Runs the owner's callbacks for one notice, unless the channel is closed.
    void Deliver(TNoticeKind kind, int32_t bufferSize, const uint8_t* data, int32_t len);
    // From now on no callback starts.
    void Close() { closed_ = true; }
    // Returns once no callback of this channel runs. Inside a callback it
    // returns at once: a callback cannot wait for another one without
    // risking two channels waiting for each other.
    void AwaitCallbacks();
    bool Closed() const { return closed_.load(); }
    // True while this thread runs a callback of any channel.
    static bool InCallback();

    // Bytes of received messages posted to the loading thread and not yet
    // delivered.
    std::atomic<int64_t> PostedBytes{0};
    // Notices posted to the loading thread and not yet delivered or dropped.
    std::atomic<int> Queued{0};

private:
    void CallUser(TPipeUserProc proc, const TPipeUserMethod& method);

    const TPipeChannelParams params_;
    const bool server_;
    const int32_t handle_;
    std::recursive_mutex gate_;  // a callback may serve events that deliver the next notice
    std::atomic<bool> closed_{false};
};

class TPipeChannel;

// What a channel needs of the worker that serves it.
class IChannelHost {
public:
    virtual ~IChannelHost() = default;
    // Reports readable input and the peer's hang-up of fd to the channel.
    virtual void Watch(TPipeChannel& channel, int fd) = 0;
    virtual void Unwatch(int fd) = 0;
    // The channel waits for a client on its listener (or no longer does).
    virtual void SetListening(TPipeChannel& channel, bool listening) = 0;
    // Delivers or posts a notice of the channel.
    virtual void Notify(TPipeChannel& channel, TNoticeKind kind, int32_t bufferSize, const uint8_t* data,
                        size_t len) = 0;
    // The channel has ended on its own: its handle goes at once and the
    // worker lets it go. Called before the notice of the end, so that an
    // owner told of it finds the handle gone.
    virtual void Ended(TPipeChannel& channel) = 0;
    // The worker's read buffer, at least capacity bytes; valid until the
    // next call.
    virtual uint8_t* ReadBuffer(size_t capacity) = 0;
    virtual const TTrustedPeers& Peers() = 0;
};

class TPipeWorker;

class TPipeChannel {
public:
    using TClock = std::chrono::steady_clock;

    TPipeChannel(int32_t handle, const TPipeChannelParams& params, bool server, bool events);
    virtual ~TPipeChannel() = default;

    int32_t Handle() const { return handle_; }
    bool Server() const { return server_; }
    // Notices go to the loading thread as events.
    bool Events() const { return events_; }
    TChannelNotice& Notice() { return *notice_; }
    const std::shared_ptr<TChannelNotice>& SharedNotice() const { return notice_; }
    // The worker that serves the channel; set once, under the pool's lock.
    TPipeWorker* Worker = nullptr;

    // Any thread.
    int32_t Write(const uint8_t* data, int32_t len);
    int32_t BufferSize();
    virtual intptr_t ApiHandle();
    // The owner closed the channel: its peer reads the close now.
    void Shutdown();

    // The worker thread.
    virtual void Start(IChannelHost& host) = 0;
    virtual void OnReadable(IChannelHost& host) = 0;
    // A time the channel wants to be woken at (a connect to try again).
    virtual std::optional<TClock::time_point> WakeAt() const { return std::nullopt; }
    virtual void OnWake(IChannelHost&) {}
    // Unhooks everything from the worker before the channel is let go.
    virtual void Detach(IChannelHost& host);
    // Reading stops while too much of the channel's data waits for the
    // loading thread.
    bool Paused() const { return paused_; }
    void Pause(IChannelHost& host);
    void Resume(IChannelHost& host);

protected:
    // How a read turn ended.
    enum class TTurn { Drained, Paused, Broken };
    // Reads what is waiting (a bounded number of messages, so one busy peer
    // cannot starve the others) and delivers it.
    TTurn ReadTurn(IChannelHost& host);
    // A new connection (nullptr: none).
    void SetConnection(std::shared_ptr<TSocket> socket, int32_t bufferSize, bool connected);
    std::shared_ptr<TSocket> Connection();

private:
    const int32_t handle_;
    const bool server_;
    const bool events_;
    const std::shared_ptr<TChannelNotice> notice_;
    bool paused_ = false;

    std::mutex mutex_;  // the three below
    std::shared_ptr<TSocket> socket_;
    int32_t bufferSize_ = 0;
    bool connected_ = false;
    std::mutex writeMutex_;  // the chunks of one write stay together
};

// One instance of a served pipe name.
class TServerChannel : public TPipeChannel {
public:
    TServerChannel(int32_t handle, const TPipeChannelParams& params, bool events, std::shared_ptr<TListener> listener,
                   int32_t bufferSize);

    const std::shared_ptr<TListener>& Listener() const { return listener_; }
    bool Listening() const { return listening_; }
    // A connection the listener handed over, already greeted.
    void TakeClient(IChannelHost& host, std::shared_ptr<TSocket> socket);
    int32_t OwnBufferSize() const { return ownBufferSize_; }

    intptr_t ApiHandle() override;
    void Start(IChannelHost& host) override;
    void OnReadable(IChannelHost& host) override;
    void Detach(IChannelHost& host) override;

private:
    void ClientLeft(IChannelHost& host);
    void Listen(IChannelHost& host, bool listening);

    const std::shared_ptr<TListener> listener_;
    const int32_t ownBufferSize_;
    const bool closeOnDisconnect_;
    bool listening_ = false;
};

// A client end.
class TClientChannel : public TPipeChannel {
public:
    // Connected already (a connect that did not wait for the worker).
    TClientChannel(int32_t handle, const TPipeChannelParams& params, bool events, std::shared_ptr<TSocket> socket,
                   int32_t bufferSize);
    // Connects in the background.
    TClientChannel(int32_t handle, const TPipeChannelParams& params, bool events, std::string address,
                   std::shared_ptr<TSocket> socket);

    void Start(IChannelHost& host) override;
    void OnReadable(IChannelHost& host) override;
    std::optional<TClock::time_point> WakeAt() const override { return retryAt_; }
    void OnWake(IChannelHost& host) override;

private:
    enum class TStage { Connecting, AwaitingHello, Connected };
    void TryConnect(IChannelHost& host);
    void ReadHello(IChannelHost& host);
    void Fail(IChannelHost& host);

    const std::string address_;
    TStage stage_;
    std::optional<TClock::time_point> retryAt_;
};

// How taking one connection off a listener went.
enum class TAcceptStep {
    Taken,    // a greeted connection in socket
    Dropped,  // a refused peer, or one that had given up waiting: closed unseen
    Empty,    // nobody waiting
    Failed    // the system refused (descriptors used up, say): try later
};
TAcceptStep AcceptClient(int listenerFd, int32_t bufferSize, const TTrustedPeers& peers,
                         std::shared_ptr<TSocket>& socket);

// A listening socket for the address, or -1 (the name is served elsewhere).
int ListenAt(const std::string& address);

// Connects and waits for the server's hello, all within waitMs; nullptr when
// no server instance greets a trusted connection in time.
std::shared_ptr<TSocket> ConnectNow(const std::string& address, const TTrustedPeers& peers, int waitMs,
                                    int32_t& bufferSize);
// An unconnected socket for a background connect; nullptr when the system
// refuses one.
std::shared_ptr<TSocket> NewClientSocket();

}  // namespace tubelink
