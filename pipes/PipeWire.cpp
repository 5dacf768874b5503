#include "PipeWire.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tubelink {

namespace {

// Room the kernel keeps in a send buffer beside one message.
constexpr int kSendBufferSlack = 64;

bool Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool ValidUtf8(const uint8_t* bytes, size_t size) {
    size_t i = 0;
    while (i < size) {
        const uint8_t lead = bytes[i];
        size_t extra = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (size - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if (!Continuation(bytes[i + k]))
                return false;
            code = code << 6 | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8.
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> AddressName(const char* pipeName) {
    if (!pipeName)
        return std::nullopt;
    const size_t length = std::strlen(pipeName);
    if (length == 0 || length > kMaxNameBytes || !ValidUtf8(reinterpret_cast<const uint8_t*>(pipeName), length))
        return std::nullopt;
    std::string name(kAddressPrefix);
    for (size_t i = 0; i < length; ++i) {
        const char c = pipeName[i];
        name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

unsigned FillAddress(const std::string& addressName, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // An abstract address: a leading NUL, then the name without a terminator.
    const size_t length = std::min(addressName.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, addressName.data(), length);
    return static_cast<unsigned>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

namespace {

bool FitSendBuffer(int fd, int32_t bufferSize) {
    const int needed = bufferSize + kSendBufferSlack;
    int current = 0;
    socklen_t size = sizeof current;
    if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &current, &size) == 0 && current >= needed)
        return true;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &needed, sizeof needed) != 0)
        return false;
    size = sizeof current;
    return getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &current, &size) == 0 && current >= needed;
}

}  // namespace

bool PrepareConnection(int fd, int32_t bufferSize) {
    if (!FitSendBuffer(fd, bufferSize))
        return false;
    // A blocking send wakes as soon as the peer has taken a message; waiting
    // for POLLOUT would let the whole queue run dry first.
    const timeval stall{kWriteStallMs / 1000, (kWriteStallMs % 1000) * 1000};
    const int flags = fcntl(fd, F_GETFL);
    return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall) == 0 && flags >= 0 &&
           fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

std::array<uint8_t, kHelloSize> MakeHello(int32_t bufferSize) {
    std::array<uint8_t, kHelloSize> hello{};
    std::copy(kHelloMagic.begin(), kHelloMagic.end(), hello.begin());
    const auto size = static_cast<uint32_t>(bufferSize);
    for (int i = 0; i < 4; ++i)
        hello[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return hello;
}

std::optional<int32_t> ParseHello(const uint8_t* message, size_t size) {
    if (size != kHelloSize || !std::equal(kHelloMagic.begin(), kHelloMagic.end(), message))
        return std::nullopt;
    uint32_t bufferSize = 0;
    for (int i = 0; i < 4; ++i)
        bufferSize |= uint32_t(message[4 + i]) << (8 * i);
    if (bufferSize < 1 || bufferSize > static_cast<uint32_t>(kMaxBufferSize))
        return std::nullopt;
    return static_cast<int32_t>(bufferSize);
}

TReadResult ClassifyRead(const TReadFacts& facts, size_t capacity) {
    if (facts.Returned < 0) {
        if (facts.Error == EAGAIN || facts.Error == EWOULDBLOCK)
            return {TReadKind::WouldBlock};
        return {TReadKind::Failed};
    }
    const auto size = static_cast<size_t>(facts.Returned);
    if (facts.Truncated || size > capacity)
        return {TReadKind::Oversized, size};
    if (size > 0)
        return {TReadKind::Message, size};
    // 0 bytes: the peer's close reads so only once it has hung up and no
    // message bytes are left behind; otherwise this was an empty message.
    if (facts.PeerHungUp && facts.QueuedBytes == 0)
        return {TReadKind::Closed};
    return {TReadKind::Empty};
}

TReadResult ReadMessage(int fd, uint8_t* buffer, size_t capacity) {
    iovec part{buffer, capacity};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    TReadFacts facts;
    do {
        // MSG_TRUNC makes the result the message's whole length.
        facts.Returned = recvmsg(fd, &header, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
    } while (facts.Returned < 0 && errno == EINTR);
    if (facts.Returned < 0) {
        facts.Error = errno;
    } else {
        facts.Truncated = (header.msg_flags & MSG_TRUNC) != 0;
    }
    if (facts.Returned == 0) {
        // The hang-up is looked at after the read: a close seen now came
        // before every message still queued, which then shows in SIOCINQ.
        pollfd state{fd, POLLRDHUP, 0};
        facts.PeerHungUp = poll(&state, 1, 0) == 1 && (state.revents & (POLLRDHUP | POLLHUP)) != 0;
        int queued = 0;
        if (facts.PeerHungUp && ioctl(fd, SIOCINQ, &queued) == 0)
            facts.QueuedBytes = static_cast<size_t>(std::max(queued, 0));
    }
    return ClassifyRead(facts, capacity);
}

int32_t WriteMessages(int fd, const uint8_t* data, int32_t len, int32_t chunk) {
    int32_t sent = 0;
    while (sent < len) {
        const size_t size = static_cast<size_t>(std::min(chunk, len - sent));
        const ssize_t result = send(fd, data + sent, size, MSG_NOSIGNAL);
        if (result >= 0)
            sent += static_cast<int32_t>(result);
        else if (errno != EINTR)
            break;  // the peer left or stopped reading, or the channel was closed
    }
    return sent;
}

}  // namespace tubelink
