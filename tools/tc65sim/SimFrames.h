// The line format as the simulated controller sees it: request frames cut out
// of a byte stream arriving in arbitrary chunks, request frames decoded and
// checked, and answer messages framed into packets.
#pragma once

#include "FrameFields.h"
#include "LineBytes.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

using TBytes = std::vector<uint8_t>;

// One item of the incoming stream: a complete frame (the bytes between STX
// and ETX), a receipt byte, or a frame abandoned for being too long.
struct TLineToken {
    enum Kind { Frame, Receipt, Oversize };
    Kind kind = Frame;
    TBytes content;
};

// Cuts frames out of a stream that arrives in chunks cut anywhere. A new STX
// restarts the frame; ETX outside a frame and bytes between frames are
// dropped; a receipt byte is reported wherever it stands.
class TFrameTokenizer {
public:
    std::vector<TLineToken> Feed(const uint8_t* data, size_t size);
    void Reset();

private:
    bool inFrame_ = false;
    TBytes content_;
};

// A request frame: route word, request number, packet code, NetId byte,
// packed data and the check, low byte first.
struct TRequestFrame {
    uint16_t route = 0;
    uint8_t requestNo = 0;
    uint8_t code = 0;
    uint8_t netIdByte = 0;
    TBytes data;  // unpacked
    bool checkOk = false;

    // The packet number the code carries, or 0 when the code is none.
    int PacketNo() const { return framing::PacketNoOfCode(code); }
    bool Last() const { return code > framing::kLastOffset; }
};

// Nothing when the content is too short to be a request frame.
std::optional<TRequestFrame> DecodeRequestFrame(const TBytes& content, uint8_t stationType);

// A whole frame as it goes on the line (STX .. ETX) with a CRC over the
// request number, the code and the data; the data is packed here.
TBytes BuildAnswerFrame(uint16_t route, uint8_t requestNo, uint8_t code, const TBytes& data);
// The request frame the program would send, checked the station type's way.
TBytes BuildRequestFrame(uint16_t route, uint8_t requestNo, uint8_t code, uint8_t netIdByte, const TBytes& data,
                         uint8_t stationType);

// Splits an answer message into packets of at most packetData bytes, framed
// with the answer route, packet numbers wrapping after 121. An empty message
// still makes one (empty) packet.
std::vector<TBytes> FrameAnswer(const TBytes& message, uint16_t answerRoute, uint8_t requestNo, int packetData);

// Hex text as scenarios and the log write it: pairs of digits, blanks allowed
// between them. Nothing when the text is not whole bytes of hex digits.
std::optional<TBytes> ParseHex(const QString& text);
QString ToHex(const TBytes& bytes);

// bytes begins with prefix (an empty prefix begins everything).
bool StartsWith(const TBytes& bytes, const TBytes& prefix);
