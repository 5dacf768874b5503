// The message rules of a channel on a real socket pair: the input chooses a
// buffer size, a sequence of messages (empty, small, too long for the
// buffer) and whether the writer closes. Read back, every message up to the
// first oversized one arrives whole, once and in order, nothing of the
// oversized one is delivered, empty messages carry nothing, and the close
// is seen only after everything before it. A write cut to the buffer size
// comes back as the same bytes.
#include "PipeWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tubelink;

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

struct TPair {
    TPair() { Check(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, fd) == 0); }
    ~TPair() {
        for (const int end : fd)
            if (end >= 0)
                close(end);
    }
    int fd[2] = {-1, -1};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t capacity = 1 + data[0] % 64;
    const bool closeWriter = data[1] & 1;
    const bool asOneWrite = data[1] & 2;
    size_t pos = 2;

    TPair pair;
    std::vector<std::string> written;
    if (asOneWrite) {
        // One write of the rest, cut into messages of the buffer size.
        // A full socket ends the write early, whole messages only.
        const auto chunk = static_cast<int32_t>(capacity);
        const auto sent =
            static_cast<size_t>(WriteMessages(pair.fd[0], data + pos, static_cast<int32_t>(size - pos), chunk));
        Check(sent % capacity == 0 || pos + sent == size);
        for (size_t at = pos; at < pos + sent; at += capacity)
            written.emplace_back(reinterpret_cast<const char*>(data + at), std::min(capacity, pos + sent - at));
    } else {
        // Each message: a length byte, then that many bytes.
        while (pos < size) {
            const size_t wanted = data[pos++];
            const size_t length = std::min(wanted, size - pos);
            if (send(pair.fd[0], data + pos, length, 0) != static_cast<ssize_t>(length))
                break;  // the socket is full
            written.emplace_back(reinterpret_cast<const char*>(data + pos), length);
            pos += length;
        }
    }
    if (closeWriter) {
        close(pair.fd[0]);
        pair.fd[0] = -1;
    }

    std::vector<std::string> delivered;
    std::vector<uint8_t> buffer(capacity);
    TReadResult read;
    for (;;) {
        read = ReadMessage(pair.fd[1], buffer.data(), capacity);
        if (read.Kind == TReadKind::Message)
            delivered.emplace_back(reinterpret_cast<const char*>(buffer.data()), read.Size);
        else if (read.Kind != TReadKind::Empty)
            break;
    }

    std::vector<std::string> expected;
    bool oversized = false;
    for (const std::string& message : written) {
        if (message.size() > capacity) {
            oversized = true;
            Check(read.Kind == TReadKind::Oversized && read.Size == message.size());
            break;
        }
        if (!message.empty())
            expected.push_back(message);
    }
    Check(delivered == expected);
    if (!oversized)
        Check(read.Kind == (closeWriter ? TReadKind::Closed : TReadKind::WouldBlock));
    return 0;
}
