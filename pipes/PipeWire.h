// The wire form of Tubelink channels and the plain socket steps both ends
// share: the abstract address made from a pipe name, the server's hello, and
// reading and writing whole messages on an AF_UNIX SOCK_SEQPACKET socket.
// Nothing here keeps state; pipes/README.md describes the wire form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct sockaddr_un;

namespace tubelink {

// A buffer size of 0 in a server's parameters.
constexpr int32_t kDefaultBufferSize = 65535;
// The largest buffer size: one message of it must fit into a socket's send
// buffer on a stock system (wmem_max 212992), so every write is one message.
constexpr int32_t kMaxBufferSize = 131072;
// Server channels one pipe name may have in a process.
constexpr int kMaxInstances = 255;

// The abstract socket address is this prefix and the pipe name.
constexpr char kAddressPrefix[] = "tubelink/";
// sun_path holds the leading NUL, the prefix and the name.
constexpr size_t kMaxNameBytes = 108 - 1 - (sizeof(kAddressPrefix) - 1);

// The first message of every connection, from the server: the magic bytes
// and the buffer size, 32 bits little-endian.
constexpr size_t kHelloSize = 8;
constexpr std::array<uint8_t, 4> kHelloMagic = {'T', 'U', 'B', 'E'};

// The address name (without its leading NUL) for a pipe name: the prefix and
// the name with ASCII letters lower-cased. Nothing for a null, empty,
// overlong or non-UTF-8 name.
std::optional<std::string> AddressName(const char* pipeName);

bool ValidUtf8(const uint8_t* bytes, size_t size);
// Fills the abstract address for an address name; returns its length.
unsigned FillAddress(const std::string& addressName, sockaddr_un& address);
// Readies a connected socket for its messages: one message of bufferSize
// bytes must fit into its send buffer (false when the system will not allow
// it), and a send blocks, but for at most kWriteStallMs. Reads never block:
// they ask not to.
bool PrepareConnection(int fd, int32_t bufferSize);

std::array<uint8_t, kHelloSize> MakeHello(int32_t bufferSize);
// The buffer size of a hello: exactly kHelloSize bytes, the magic, and a size
// of 1 to kMaxBufferSize; nothing otherwise.
std::optional<int32_t> ParseHello(const uint8_t* message, size_t size);

// What one read of a socket found.
enum class TReadKind {
    Message,     // a message of Size bytes is in the buffer
    Empty,       // an empty message: nothing to deliver
    WouldBlock,  // nothing waiting now
    Closed,      // the peer has closed and every message has been read
    Oversized,   // a message longer than the buffer (Size is its length): the connection is broken
    Failed,      // a socket error
};

struct TReadResult {
    TReadKind Kind;
    size_t Size = 0;
};

// Reads the next message without waiting. An empty message and the peer's
// close both read 0 bytes; they are told apart by the peer's hang-up and the
// bytes still queued, so an empty message never ends a connection and a
// close never hides a message behind it.
TReadResult ReadMessage(int fd, uint8_t* buffer, size_t capacity);

// What ReadMessage learnt from the socket; the last two only after a read
// of 0 bytes.
struct TReadFacts {
    long long Returned = 0;   // recvmsg's result: with MSG_TRUNC the message's whole length
    int Error = 0;            // errno when Returned < 0
    bool Truncated = false;   // MSG_TRUNC in msg_flags
    bool PeerHungUp = false;  // the peer has shut down its end
    size_t QueuedBytes = 0;   // message bytes still waiting in the socket
};
// The rule behind ReadMessage.
TReadResult ClassifyRead(const TReadFacts& facts, size_t capacity);

// Sends len bytes as messages of at most chunk bytes each; returns the bytes
// sent. Each send waits for room as the socket allows (PrepareConnection:
// kWriteStallMs), so a peer that stops reading ends the write early.
int32_t WriteMessages(int fd, const uint8_t* data, int32_t len, int32_t chunk);

// How long a send waits for a peer that does not read before it gives up.
constexpr int kWriteStallMs = 3000;

}  // namespace tubelink
