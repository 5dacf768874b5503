// The virtual port: one end of a named pipe to another program of the family
// that owns the line to the controller. The two programs exchange 292-byte
// records (TPipePacket), one per pipe message, each carrying a TLinkPacket.
// TVirtualPort is the client or the server end, on Tubelink's Ex functions,
// so every callback runs in the main thread. A client keeps reconnecting
// while it is active; a server keeps listening for the next client.
#pragma once

#include "core/LinkRecords.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// One record on the pipe; little-endian.
struct TPipePacket {
    static constexpr size_t kTailSize = 12;
    static constexpr size_t kWireSize = 8 + TLinkPacket::kWireSize + kTailSize;

    // Two header words: sent as 0, not used when received.
    uint32_t Header1 = 0;
    uint32_t Header2 = 0;
    TLinkPacket Packet;
    // Sent back as the tail of the last record received.
    std::array<uint8_t, kTailSize> Tail{};

    using Wire = std::array<uint8_t, kWireSize>;
    Wire Serialize() const;
    // Refuses a short record and one whose Count lies outside 0..256.
    static std::optional<TPipePacket> Parse(const uint8_t* wire, size_t size);
};
static_assert(TPipePacket::kWireSize == 292, "the pipe record is 292 bytes");

// The device pool of the command line: the first argument that, without one
// leading "-", "/" or "\", begins with "devpool" in any letter case; the
// rest of it as a decimal number, 0 when it is none. 0 without such an
// argument.
int DevicePoolNumber(const QStringList& arguments);

// "PipeVirtualPort<port>m", followed by "<pool>p" when there is a pool.
QString VirtualPortPipeName(int portNumber, int poolNumber);

// What the port reports besides the records.
enum class TVirtualPortStatus : uint8_t {
    RecordDropped = 1,  // a rest shorter than a record, or a record with an impossible Count, was dropped
    ConnectFailed = 2,  // a client's connect failed; it tries again shortly
    Connected = 8,      // the client is connected
    ServerLost = 9,     // the client lost its server; it connects again at once
    ClientCame = 10,    // the server got a client
    ClientLeft = 11,    // the server's client left
};

class TVirtualPort {
public:
    enum class TRole { Client, Server };
    // A record for the owner; answer asks for the receipt echo.
    using TPacketHandler = std::function<void(TLinkPacket& packet, bool& answer)>;
    using TStatusHandler = std::function<void(TVirtualPortStatus status)>;
    // Every record the port wrote to the pipe.
    using TSentHandler = std::function<void(const TLinkPacket& packet)>;

    static constexpr int32_t kBufferSize = 2920;
    static constexpr int kReconnectMs = 300;

    TVirtualPort(TRole role, int portNumber, int poolNumber);
    TVirtualPort(const TVirtualPort&) = delete;
    TVirtualPort& operator=(const TVirtualPort&) = delete;
    // Closes the channel: no callback reaches the port afterwards.
    ~TVirtualPort();

    void SetPacketHandler(TPacketHandler handler) { packetHandler_ = std::move(handler); }
    void SetStatusHandler(TStatusHandler handler) { statusHandler_ = std::move(handler); }
    void SetSentHandler(TSentHandler handler) { sentHandler_ = std::move(handler); }

    // Opens (true) or closes the channel; returns whether it is active. A
    // pipe that cannot be opened leaves it inactive.
    bool SetActive(bool active);
    bool Active() const { return active_; }
    // The peer is there.
    bool Connected() const { return connected_; }
    // Connections made so far (the client connected, the server got a client).
    uint64_t Connections() const { return connections_; }
    QString PipeName() const;

    // Writes the packet as a whole record when connected; false otherwise or
    // when the pipe took less.
    bool SendPacket(const TLinkPacket& packet);

    // One pipe message, as the pipe's read callback hands it over: whole
    // records go to the packet handler in order; a shorter rest, and a
    // record whose Count is impossible, are dropped and reported.
    void Receive(const uint8_t* data, int32_t len);

private:
    static void OnClientCame(void* object, void* user);
    static void OnClientLeft(void* object, void* user);
    static void OnConnectResult(void* object, void* user, int32_t bufSize, int32_t connected);
    static void OnServerGone(void* object, void* user);
    static void OnRead(void* object, void* user, const void* buf, int32_t len);

    int32_t OpenChannel();
    void Reconnect();
    bool WriteOutgoing();
    void Report(TVirtualPortStatus status);

    const TRole role_;
    const int portNumber_;
    const int poolNumber_;
    TPacketHandler packetHandler_;
    TStatusHandler statusHandler_;
    TSentHandler sentHandler_;
    int32_t handle_ = 0;
    bool active_ = false;
    bool connected_ = false;
    uint64_t connections_ = 0;
    // The record last sent; its tail is the one last received.
    TPipePacket outgoing_;
    QTimer reconnect_;
    // Cleared when the port goes: a handler may close the port under a
    // callback that still runs.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
