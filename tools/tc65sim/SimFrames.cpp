/*
 * Handles the line format in both directions. TFrameTokenizer turns incoming bytes into tokens and
 * keeps its partial frame between Feed calls, so a frame split across chunks is joined until Reset
 * drops it. DecodeRequestFrame splits and checks the content of a request frame. Frame builds
 * outgoing frames for BuildAnswerFrame, BuildRequestFrame and FrameAnswer, using FrameCodec's
 * seven-bit packing and checks. The hex text helpers serve scenarios and the log.
 */
#include "SimFrames.h"

#include "FrameCodec.h"

#include <algorithm>

std::vector<TLineToken> TFrameTokenizer::Feed(const uint8_t* data, size_t size) {
    std::vector<TLineToken> tokens;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        // The receipt byte is tested first, so it is reported even inside a frame and never
        // becomes part of the content.
        if (b == line::kReceipt) {
            tokens.push_back({TLineToken::Receipt, {}});
        } else if (b == line::kStx) {
            // An STX inside a frame throws away the bytes gathered so far.
            inFrame_ = true;
            content_.clear();
        } else if (!inFrame_) {
            continue;
        } else if (b == line::kEtx) {
            inFrame_ = false;
            tokens.push_back({TLineToken::Frame, std::move(content_)});
            // The vector is cleared after the move so the next frame starts from a known empty
            // state.
            content_.clear();
        } else if (static_cast<int>(content_.size()) == framing::kMaxFrameContent) {
            inFrame_ = false;
            tokens.push_back({TLineToken::Oversize, std::move(content_)});
            content_.clear();
        } else {
            content_.push_back(b);
        }
    }
    return tokens;
}

void TFrameTokenizer::Reset() {
    inFrame_ = false;
    content_.clear();
}

namespace {

// Route (2), request number, code, NetId byte: what precedes a request's data.
constexpr size_t kRequestHeader = 5;
constexpr size_t kCheckSize = 2;
// Where the checked part begins: the request number.
constexpr size_t kCheckedFrom = 2;

// Only kSumCheckedStationType uses the additive sum, and every other type, including the 0 that
// answers pass, uses the CRC.
uint16_t Check(const uint8_t* from, size_t count, uint8_t stationType) {
    const int n = static_cast<int>(count);
    return stationType == framing::kSumCheckedStationType ? FrameSum(from, n) : FrameCrc(from, n);
}

TBytes Packed(const TBytes& data) {
    TBytes packed = data;
    int count = static_cast<int>(packed.size());
    // The buffer is first grown to PackedLength(count) so the packing can work in place, then cut
    // to count as PackSevenBit leaves it.
    packed.resize(PackedLength(count));
    PackSevenBit(packed.data(), count);
    packed.resize(count);
    return packed;
}

// STX, the header, the packed data, the check over the header from the
// request number on and the data, ETX.
TBytes Frame(const TBytes& header, const TBytes& data, uint8_t stationType) {
    const TBytes packed = Packed(data);
    TBytes frame;
    frame.reserve(1 + header.size() + packed.size() + kCheckSize + 1);
    frame.push_back(line::kStx);
    frame.insert(frame.end(), header.begin(), header.end());
    frame.insert(frame.end(), packed.begin(), packed.end());
    // The check skips STX and the two route bytes and runs to the end of the packed data. For
    // example, a 4-byte answer header with 3 packed bytes gives a frame of 8 bytes and a check
    // over 5 bytes, from index 3.
    const uint16_t check = Check(frame.data() + 1 + kCheckedFrom, frame.size() - 1 - kCheckedFrom, stationType);
    // The check goes on the line low byte first.
    frame.push_back(static_cast<uint8_t>(check));
    frame.push_back(static_cast<uint8_t>(check >> 8));
    frame.push_back(line::kEtx);
    return frame;
}

}  // namespace

std::optional<TRequestFrame> DecodeRequestFrame(const TBytes& content, uint8_t stationType) {
    // At least the 5 header bytes and the 2 check bytes are needed, so 7 bytes decode to empty
    // data.
    if (content.size() < kRequestHeader + kCheckSize)
        return std::nullopt;
    TRequestFrame frame;
    frame.route = static_cast<uint16_t>(content[0] << 8 | content[1]);
    frame.requestNo = content[2];
    frame.code = content[3];
    frame.netIdByte = content[4];
    const size_t checkAt = content.size() - kCheckSize;
    // The check covers the packed bytes as received, before unpacking, and for requests it
    // includes the NetId byte.
    const uint16_t check = Check(content.data() + kCheckedFrom, checkAt - kCheckedFrom, stationType);
    // A frame whose check fails is still returned, with checkOk false, so the caller decides what
    // to do with it.
    frame.checkOk = content[checkAt] == static_cast<uint8_t>(check) && content[checkAt + 1] == (check >> 8);
    frame.data.assign(content.begin() + kRequestHeader, content.begin() + checkAt);
    int count = static_cast<int>(frame.data.size());
    UnpackSevenBit(frame.data.data(), count);
    frame.data.resize(count);
    return frame;
}

TBytes BuildAnswerFrame(uint16_t route, uint8_t requestNo, uint8_t code, const TBytes& data) {
    // Answers carry no NetId byte and always the CRC.
    return Frame({static_cast<uint8_t>(route >> 8), static_cast<uint8_t>(route), requestNo, code}, data, 0);
}

TBytes BuildRequestFrame(uint16_t route, uint8_t requestNo, uint8_t code, uint8_t netIdByte, const TBytes& data,
                         uint8_t stationType) {
    return Frame({static_cast<uint8_t>(route >> 8), static_cast<uint8_t>(route), requestNo, code, netIdByte}, data,
                 stationType);
}

std::vector<TBytes> FrameAnswer(const TBytes& message, uint16_t answerRoute, uint8_t requestNo, int packetData) {
    std::vector<TBytes> frames;
    // A packetData below 1 counts as 1 so that offset always moves forward.
    const size_t step = static_cast<size_t>(std::max(packetData, 1));
    int packetNo = 1;
    size_t offset = 0;
    // Using do-while gives an empty message one empty last packet. For example, 450 bytes at 200
    // per packet give packets of 200, 200 and 50 bytes, and only the third is marked last.
    do {
        const size_t take = std::min(step, message.size() - offset);
        const bool last = offset + take >= message.size();
        const TBytes data(message.begin() + offset, message.begin() + offset + take);
        frames.push_back(BuildAnswerFrame(answerRoute, requestNo, framing::PacketCode(packetNo, last), data));
        offset += take;
        packetNo = framing::NextPacketNo(packetNo);
    } while (offset < message.size());
    return frames;
}

namespace {

int HexDigit(QChar c) {
    const char ch = c.toLatin1();
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<TBytes> ParseHex(const QString& text) {
    QString digits = text;
    // Only spaces are removed, so a tab or newline fails as a non-hex digit.
    digits.remove(QLatin1Char(' '));
    // Digits are counted after the spaces go, so "1 A A A" gives the two bytes 0x1A and 0xAA.
    if (digits.size() % 2 != 0)
        return std::nullopt;
    TBytes bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int high = HexDigit(digits[i]);
        const int low = HexDigit(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

QString ToHex(const TBytes& bytes) { return BytesToHexText(bytes.data(), static_cast<int>(bytes.size()), QChar(0)); }

bool StartsWith(const TBytes& bytes, const TBytes& prefix) {
    // The length is compared first so std::equal never reads past the end of bytes.
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}
