// The wire rules of a channel on their own: addresses from pipe names, the
// hello, telling an empty message from the peer's close, oversized messages,
// and writes cut into messages.
#include "PipeWire.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace tubelink;

namespace {

// A connected pair of SOCK_SEQPACKET sockets, so each send stays one message with its boundary.
// The tests write on fd[0] and read on fd[1]; the destructor closes only the ends that are not
// already -1.
struct TSocketPair {
    TSocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fd), 0); }
    ~TSocketPair() {
        for (int end : fd)
            if (end >= 0)
                close(end);
    }
    // Closing the writer lets the reader see the close once the queued messages are read. Setting
    // -1 keeps the destructor from closing this end a second time.
    void CloseWriter() {
        close(fd[0]);
        fd[0] = -1;
    }
    int fd[2] = {-1, -1};
};

}  // namespace

TEST(PipeWire, AddressesComeFromValidNamesOnly) {
    // A name of exactly kMaxNameBytes is still accepted; the check at the end shows that one byte
    // more is refused.
    const std::string longest(kMaxNameBytes, 'n');
    struct TCase {
        const char* Name;
        std::optional<std::string> Address;
    } cases[] = {
        {"PipeVirtualPort1m2p", "tubelink/pipevirtualport1m2p"},
        {"\xd0\x9f\xd0\xb0\xd0\xb9\xd0\xbf ABC", "tubelink/\xd0\x9f\xd0\xb0\xd0\xb9\xd0\xbf abc"},  // only A..Z fold
        {longest.c_str(), "tubelink/" + longest},
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"x\xff", std::nullopt},             // no UTF-8 at all
        {"\xc0\xaf", std::nullopt},          // an overlong "/"
        {"\xed\xa0\x80", std::nullopt},      // a surrogate
        {"\xf4\x90\x80\x80", std::nullopt},  // beyond U+10FFFF
        {"\xe2\x82", std::nullopt},          // cut short
    };
    // Each expectation is labelled with its name, and a null name is shown as "(null)". An
    // accepted name comes back prefixed with "tubelink/", and only ASCII capitals are lowered.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name ? c.Name : "(null)");
        EXPECT_EQ(AddressName(c.Name), c.Address);
    }
    const std::string tooLong(kMaxNameBytes + 1, 'n');
    EXPECT_EQ(AddressName(tooLong.c_str()), std::nullopt);
}

TEST(PipeWire, HelloCarriesTheBufferSize) {
    // Worked example: 2920 is 0x0B68. It is stored low byte first after the four magic bytes,
    // giving 0x68, 0x0B, 0, 0.
    const auto hello = MakeHello(2920);
    EXPECT_EQ(std::vector<uint8_t>(hello.begin(), hello.end()),
              (std::vector<uint8_t>{'T', 'U', 'B', 'E', 0x68, 0x0B, 0, 0}));
    EXPECT_EQ(ParseHello(hello.data(), hello.size()), 2920);
    // The round trip at kMaxBufferSize shows the limit itself is a valid size.
    EXPECT_EQ(ParseHello(MakeHello(kMaxBufferSize).data(), kHelloSize), kMaxBufferSize);

    struct TCase {
        const char* What;
        std::vector<uint8_t> Message;
    } bad[] = {
        {"short", {'T', 'U', 'B', 'E', 1, 0, 0}},
        {"long", {'T', 'U', 'B', 'E', 1, 0, 0, 0, 0}},
        {"magic", {'T', 'U', 'B', 'F', 1, 0, 0, 0}},
        {"size 0", {'T', 'U', 'B', 'E', 0, 0, 0, 0}},
        {"size over the limit", {'T', 'U', 'B', 'E', 0x01, 0x00, 0x02, 0x00}},
        {"negative size", {'T', 'U', 'B', 'E', 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // Every bad hello is refused whole: seven or nine bytes, a wrong magic, or a size of zero,
    // over the limit or negative.
    for (const TCase& c : bad) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ParseHello(c.Message.data(), c.Message.size()), std::nullopt);
    }
}

// Only an empty read with the peer gone and nothing left queued counts as the close. An empty read
// with the peer alive, or with bytes still behind it, is an ordinary empty message.
TEST(PipeWire, ReadsTellEmptyMessagesFromTheClose) {
    struct TCase {
        const char* What;
        TReadFacts Facts;
        TReadKind Kind;
    } cases[] = {
        {"nothing yet", {-1, EAGAIN}, TReadKind::WouldBlock},
        {"reset", {-1, ECONNRESET}, TReadKind::Failed},
        {"a message", {5}, TReadKind::Message},
        {"cut by the kernel", {5000, 0, true}, TReadKind::Oversized},
        {"longer than asked", {5000}, TReadKind::Oversized},
        {"empty, peer alive", {0, 0, false, false, 0}, TReadKind::Empty},
        {"empty, more behind a close", {0, 0, false, true, 7}, TReadKind::Empty},
        {"the close", {0, 0, false, true, 0}, TReadKind::Closed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // 4096 is the room offered, so the 5000-byte cases exceed it.
        EXPECT_EQ(ClassifyRead(c.Facts, 4096).Kind, c.Kind);
    }
}

TEST(PipeWire, NoMessageIsLostBehindAnEmptyOneOrTheClose) {
    // Everything is written and the writer gone before the first read: the
    // empty message must not end the connection early.
    TSocketPair pair;
    // Two of the four messages are empty. The last empty one sits directly before the close.
    for (const std::string& message : {std::string("a"), std::string(), std::string("bc"), std::string()})
        ASSERT_EQ(send(pair.fd[0], message.data(), message.size(), 0), static_cast<ssize_t>(message.size()));
    pair.CloseWriter();
    uint8_t buffer[16];
    std::vector<TReadKind> kinds;
    std::string data;
    // The loop reads until the first result that is neither a message nor an empty message.
    for (;;) {
        const TReadResult read = ReadMessage(pair.fd[1], buffer, sizeof buffer);
        kinds.push_back(read.Kind);
        if (read.Kind == TReadKind::Message)
            data.append(reinterpret_cast<char*>(buffer), read.Size);
        if (read.Kind != TReadKind::Message && read.Kind != TReadKind::Empty)
            break;
    }
    // The empty message after the last one carries nothing and reads as the close.
    EXPECT_EQ(kinds,
              (std::vector<TReadKind>{TReadKind::Message, TReadKind::Empty, TReadKind::Message, TReadKind::Closed}));
    EXPECT_EQ(data, "abc");
}

TEST(PipeWire, AnOversizedMessageIsNeverDeliveredInPart) {
    TSocketPair pair;
    const std::string message(5, 'x');
    ASSERT_EQ(send(pair.fd[0], message.data(), message.size(), 0), 5);
    uint8_t buffer[4];
    const TReadResult read = ReadMessage(pair.fd[1], buffer, sizeof buffer);
    EXPECT_EQ(read.Kind, TReadKind::Oversized);
    EXPECT_EQ(read.Size, 5u);
}

TEST(PipeWire, WritesAreCutIntoMessagesOfTheBufferSize) {
    TSocketPair pair;
    const std::vector<uint8_t> data(10000, 0x5A);
    // 10000 bytes in 2920-byte messages: three full ones make 8760, leaving 1240 for the fourth.
    ASSERT_EQ(WriteMessages(pair.fd[0], data.data(), 10000, 2920), 10000);
    std::vector<size_t> sizes;
    // The 4096-byte buffer is larger than every message, so no read here is oversized.
    std::vector<uint8_t> buffer(4096);
    for (TReadResult read; (read = ReadMessage(pair.fd[1], buffer.data(), buffer.size())).Kind == TReadKind::Message;)
        sizes.push_back(read.Size);
    EXPECT_EQ(sizes, (std::vector<size_t>{2920, 2920, 2920, 1240}));
}

TEST(PipeWire, AWriteToAPeerThatStopsReadingGivesUpWithTheCountSent) {
    TSocketPair pair;
    const int32_t chunk = 65535;
    const std::vector<uint8_t> data(64 * chunk, 1);
    // Nobody reads: the socket takes a few messages, then the write waits its
    // stall time (50 ms here) and reports what went out, whole messages only.
    ASSERT_TRUE(PrepareConnection(pair.fd[0], chunk));
    // SO_SNDTIMEO bounds each blocked send to 50 ms, which ends the write instead of letting it
    // wait forever.
    const timeval stall{0, 50000};
    setsockopt(pair.fd[0], SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    const int32_t sent = WriteMessages(pair.fd[0], data.data(), static_cast<int32_t>(data.size()), chunk);
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<int32_t>(data.size()));
    // A count that is a whole multiple of the chunk shows that no part of a message was counted as
    // sent.
    EXPECT_EQ(sent % chunk, 0);
}

TEST(PipeWire, AWriteEndsAtOnceWhenThePeerHasLeft) {
    TSocketPair pair;
    // The reading end is gone before the write starts, so the write has no peer and sends nothing.
    close(pair.fd[1]);
    pair.fd[1] = -1;
    const uint8_t byte = 1;
    EXPECT_EQ(WriteMessages(pair.fd[0], &byte, 1, 16), 0);
}
