// The controller's message layer: a request of a kind byte, a code byte and
// a big-endian payload, executed synchronously through the link; its
// response with typed readers; event records; and the one-call routines
// most windows use.
#pragma once

#include "asuno/AsunoRecords.h"
#include "core/ControllerLink.h"
#include "messages/TC65Requests.h"
#include "messages/WireStream.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// What the link needs to know about the answer to a request.
struct TRequestTraits {
    bool AnswerExpected = false;
    bool SinglePacketAnswer = false;
    uint16_t ExpectedSize = 0;  // scales the progress bar only
};
TRequestTraits RequestTraits(uint8_t kind, uint8_t code);

enum TResponseStatus : uint8_t {
    rsData = 0,
    rsError = 1,
    rsNoData = 2,
};

constexpr uint8_t kErrorAnswerKind = 0xFF;
constexpr size_t kEventRecordSize = 20;

struct TC65Event {
    TDateTime Time = 0;
    uint32_t Code = 0;
    int64_t Arg = 0;

    QString CodeText() const;
    QString ArgText() const;
};

class TC65Response : public TWireReader {
public:
    using TWireReader::TWireReader;

    uint8_t Kind = 0;
    uint8_t Code = 0;
    bool BadFormat = false;
    uint8_t ErrorCode = 0;
    uint8_t Status = rsNoData;

    // Made from the answer bytes as the link returned them (no placeholder):
    // fewer than two bytes, or an error answer without its error byte, is a
    // bad format; the echo of kind and code is checked by Execute.
    static TC65Response FromAnswer(std::vector<uint8_t> answer);

    // Nothing when fewer than 20 bytes remain.
    std::optional<TC65Event> ReadEvent();

    // Lighting records; a record that cannot be read whole gives nothing and
    // is left unread.
    std::optional<TAsunoDay> ReadDay();
    TAsunoDayList ReadDayList();
    std::optional<TCorrectionTime> ReadCorrection();
    TAsunoCorrectionList ReadCorrectionList();

private:
    template <typename Reader>
    auto ReadRecords(Reader reader);
};

class TC65Request : public TWireWriter {
public:
    TC65Request(uint8_t kind, uint8_t code) : Kind(kind), Code(code) {}
    explicit TC65Request(TRequestCode request) : TC65Request(request.Kind, request.Code) {}

    const uint8_t Kind;
    const uint8_t Code;

    void AddDay(const TAsunoDay& day);
    void AddDayList(const TAsunoDayList& days);
    void AddCorrection(const TCorrectionTime& correction);
    void AddCorrectionList(const TAsunoCorrectionList& corrections);

    // Kind, code, the 32-bit password, the payload.
    std::vector<uint8_t> Message(int32_t password) const;

    // Nothing when the request got no answer, when the answer is malformed or
    // when no answer is expected of this request (a normal outcome for power
    // off, the restarts and the update commands). An error answer comes back
    // with Status rsError and its ErrorCode.
    std::unique_ptr<TC65Response> Execute(IControllerLink& link, const TSelectedState& state) const;
};

std::unique_ptr<TC65Response> ExecuteCommand(TRequestCode request, IControllerLink& link, const TSelectedState& state);
std::unique_ptr<TC65Response> RequestParams(const std::vector<uint8_t>& ids, IControllerLink& link,
                                            const TSelectedState& state);
std::unique_ptr<TC65Response> RequestParamValue(int id, IControllerLink& link, const TSelectedState& state);

// Versions newer than this are handled as this one.
constexpr int32_t kNewestKnownUserware = 3100100;

// a.b.c[.d] as a*1000000 + b*10000 + c*100 (+ d from 3.8.0 on) into version;
// returns version capped at 3100100. With fewer than three parts returns
// 3100100 and leaves version as it was; an unusable text gives -1.
int32_t ParseUserwareVersion(const QString& text, int32_t& version);
// Reads parameter 35 and parses it; -1 when it cannot be read.
int32_t ReadUserwareVersion(int32_t& version, IControllerLink& link, const TSelectedState& state);

// Empty for no response and for one that is no error answer.
QString RequestErrorText(const TC65Response* response);
