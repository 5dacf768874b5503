// The faults the simulated controller commits on purpose, each tied to the
// requests it hits: by the request's ordinal (1 for the first request
// message of the run), by the leading bytes of the request, or both, and
// used up after a number of hits.
#pragma once

#include "SimFrames.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

enum class TFaultKind {
    // On the receipt of a request packet:
    NoReceipt,    // the receipt is not sent
    LateReceipt,  // the receipt is sent delayMs late
    // On the answer:
    BadCrc,          // the CRC of answer packet `packet` is wrong
    WrongRoute,      // a copy of the first answer packet with another route (stray, or replacing the answer)
    WrongRequestNo,  // the same with another request number
    OutOfOrder,      // the first answer packet carries the code of the second
    Duplicate,       // every answer frame is sent twice
    OversizeFrame,   // a frame of more than 255 bytes before the answer
    ShortFrame,      // a frame under 8 bytes before the answer
    Junk,            // bytes between the answer frames
    Dribble,         // the answer written one byte at a time, gapMs apart
    DelayAnswer,     // the answer is sent delayMs late
    LinkError,       // a one-byte link error (E1, E2, E5, E8) in place of the answer
    CloseMidAnswer,  // half of the first answer frame, then the connection is closed
    LongAnswer,      // an answer of `packets` packets in place of the real one
    Silence,         // no answer at all
    Garbage,         // `size` bytes of noise in place of the answer, then the connection closed (and refused)
};

struct TFault {
    TFaultKind kind = TFaultKind::Silence;
    std::optional<int> request;  // ordinal of the request hit
    TBytes match;                // leading request bytes; empty matches any
    int times = 1;               // hits left; below 0: every time
    int delayMs = 0;
    int gapMs = 1;
    int packet = 1;                      // BadCrc: which answer packet (from 1)
    int packets = 125;                   // LongAnswer
    uint8_t code = framing::kBusyError;  // LinkError
    TBytes bytes{0x55, 0x7E, 0x11};      // Junk
    bool replace = false;                // WrongRoute, WrongRequestNo: no genuine answer after the stray one
    int64_t size = 1 << 20;              // Garbage: bytes of noise
    bool close = true;                   // Garbage: close the connection after the noise
    bool refuse = false;                 // Garbage: then take no more connections

    bool OnReceipt() const { return kind == TFaultKind::NoReceipt || kind == TFaultKind::LateReceipt; }
};

class TFaultPlan {
public:
    // The faults of a scenario; an error text for the first bad entry.
    static std::optional<TFaultPlan> FromJson(const QJsonArray& entries, QString& error);

    // The faults due now for request `ordinal`, whose bytes gathered so far
    // are `request`; each one returned is counted as a hit.
    std::vector<TFault> TakeReceiptFaults(int ordinal, const TBytes& request);
    std::vector<TFault> TakeAnswerFaults(int ordinal, const TBytes& request);

    static QString KindName(TFaultKind kind);

private:
    std::vector<TFault> Take(int ordinal, const TBytes& request, bool onReceipt);
    std::vector<TFault> faults_;
};

// Reads the hex text of entry[key] into bytes; false when it is there but not
// hex (bytes then stay as they were).
bool ReadHexField(const QJsonObject& entry, const QString& key, TBytes& bytes);
