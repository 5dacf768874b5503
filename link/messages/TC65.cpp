/*
 * Runs one controller exchange end to end. RequestTraits tells the link what answer to wait for,
 * and Message frames the payload. Execute opens the channel, strips the first answer byte and
 * parses the rest with FromAnswer, then rejects answers whose kind and code do not echo the
 * request. The typed readers advance one shared read position through the answer. The free
 * functions wrap Execute for commands and parameter reads, and build the userware version on a
 * parameter read.
 */
#include "messages/TC65.h"

#include "asuno/AsunoWire.h"
#include "core/LinkTrace.h"
#include "messages/TC65Consts.h"
#include "messages/TC65Params.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <utility>

// An events request is a single packet of about one byte only when it clears the registrators;
// every other events read is multi-packet and sized 4002. Among commands, only answered ones wait
// for an answer, and the AT command is sized 256.
TRequestTraits RequestTraits(uint8_t kind, uint8_t code) {
    const TRequestCode request{kind, code};
    switch (kind) {
    case rkParams: return {true, request == tc65::kWriteParams, 512};
    case rkEvents: {
        const bool clear = request == tc65::kClearRegistrators;
        return {true, clear, uint16_t(clear ? 1 : 4002)};
    }
    case rkFile: return {true, true, 0};
    case rkCommand: {
        const bool answered = tc65::IsAnsweredCommand(request);
        return {answered, true, uint16_t(request == tc65::kAtCommand ? 256 : answered ? 1 : 0)};
    }
    case rkGpio:
        return {true, request == tc65::kSetOutput,
                uint16_t(request == tc65::kReadInputs  ? 4
                         : request == tc65::kSetOutput ? 1
                                                       : 0)};
    case rkChannels: return {true, false, 0};
    // Schedule codes up to the corrections write are sized 256 and later codes 0; every schedule
    // request is single-packet.
    case rkSchedule: return {true, true, uint16_t(code <= tc65::kWriteCorrections.Code ? 256 : 0)};
    default: return {false, false, 0};  // rkNoAnswer and every kind above rkSchedule
    }
}

QString TC65Event::CodeText() const { return EventCodeText(static_cast<int>(Code)); }

QString TC65Event::ArgText() const { return EventArgText(static_cast<int>(Code), Arg); }

TC65Response TC65Response::FromAnswer(std::vector<uint8_t> answer) {
    // The size is taken before the vector is moved into the response.
    const size_t count = answer.size();
    TC65Response response(std::move(answer));
    response.BadFormat = count < 2;
    if (response.BadFormat)
        return response;
    response.Kind = response.ReadByte();
    response.Code = response.ReadByte();
    if (response.Kind == kErrorAnswerKind) {
        response.Status = rsError;
        // Without its error byte the answer says nothing; reading the missing
        // byte as 0 would report a wrong password.
        response.BadFormat = count < 3;
        response.ErrorCode = response.ReadByte();
    } else {
        // Exactly two bytes, kind and code only, is a successful answer that carries no data.
        response.Status = count > 2 ? rsData : rsNoData;
    }
    return response;
}

std::optional<TC65Event> TC65Response::ReadEvent() {
    // The check comes first, so the date-time, DWord and Int64 reads never run past the end.
    if (Remaining() < kEventRecordSize)
        return std::nullopt;
    TC65Event event;
    event.Time = ReadDateTime();
    event.Code = ReadDWord();
    event.Arg = ReadInt64();
    return event;
}

template <typename Reader>
auto TC65Response::ReadRecords(Reader reader) {
    size_t position = Position();
    auto records = reader(std::span<const uint8_t>(AllBytes()), position);
    SetPosition(position);
    return records;
}

std::optional<TAsunoDay> TC65Response::ReadDay() {
    return ReadRecords([](auto bytes, size_t& position) { return ::ReadDay(bytes, position); });
}

TAsunoDayList TC65Response::ReadDayList() {
    return ReadRecords([](auto bytes, size_t& position) { return ::ReadDayList(bytes, position); });
}

std::optional<TCorrectionTime> TC65Response::ReadCorrection() {
    return ReadRecords([](auto bytes, size_t& position) { return ::ReadCorrection(bytes, position); });
}

TAsunoCorrectionList TC65Response::ReadCorrectionList() {
    return ReadRecords([](auto bytes, size_t& position) { return ::ReadCorrectionList(bytes, position); });
}

namespace {

// Appends what one of the lighting record writers produces.
template <typename Append, typename Record>
void AddRecords(TWireWriter& writer, Append append, const Record& record) {
    // The record writers fill a separate byte array, which is then appended to the payload in one
    // step.
    TDinamicByteArray bytes;
    append(bytes, record);
    writer.AddBytes(bytes);
}

}  // namespace

void TC65Request::AddDay(const TAsunoDay& day) { AddRecords(*this, ::AppendDay, day); }
void TC65Request::AddDayList(const TAsunoDayList& days) { AddRecords(*this, ::AppendDayList, days); }
void TC65Request::AddCorrection(const TCorrectionTime& correction) {
    AddRecords(*this, ::AppendCorrection, correction);
}
void TC65Request::AddCorrectionList(const TAsunoCorrectionList& corrections) {
    AddRecords(*this, ::AppendCorrectionList, corrections);
}

std::vector<uint8_t> TC65Request::Message(int32_t password) const {
    TWireWriter message;
    message.AddByte(Kind);
    message.AddByte(Code);
    // A negative password keeps its bit pattern through the cast to unsigned.
    message.AddDWord(static_cast<uint32_t>(password));
    message.AddBytes(Bytes());
    return message.TakeBytes();
}

std::unique_ptr<TC65Response> TC65Request::Execute(IControllerLink& link, const TSelectedState& state) const {
    const TRequestTraits traits = RequestTraits(Kind, Code);
    TSimpleOrbelineQuery query;
    query.AnswerExpected = traits.AnswerExpected;
    query.SinglePacketAnswer = traits.SinglePacketAnswer;
    query.ExpectedSize = traits.ExpectedSize;
    const TDevicePassword* password = link.GetPasswordPtr();
    // A link without a password object sends 0 in the password field.
    query.Data = Message(password ? password->Password : 0);

    TDataReceiv answer;
    const int opened = link.OpenChannel(state.Station, query, answer);
    // A failed channel returns nothing before AnswerExpected is looked at, so a missing answer and
    // an unanswered command look the same to the caller.
    if (opened < 0) {
        qCDebug(lcDeskLink) << "request" << int(Kind) << int(Code) << "got no answer: channel result" << opened;
        return nullptr;
    }
    if (!traits.AnswerExpected)
        return nullptr;

    std::vector<uint8_t> bytes;
    // The first byte the link returns is dropped. With at most one byte the answer is empty, and
    // FromAnswer marks it as a bad format.
    if (answer.Data.size() > 1)
        bytes.assign(answer.Data.begin() + 1, answer.Data.end());
    auto response = std::make_unique<TC65Response>(TC65Response::FromAnswer(std::move(bytes)));
    // Error answers skip the echo check because their kind is 0xFF rather than the request's kind.
    if (!response->BadFormat && response->Status != rsError && (response->Kind != Kind || response->Code != Code))
        response->BadFormat = true;
    if (response->BadFormat) {
        qCDebug(lcDeskLink) << "request" << int(Kind) << int(Code) << "dropped a malformed answer of"
                            << answer.Data.size() - 1 << "bytes, kind" << int(response->Kind) << "code"
                            << int(response->Code);
        link.AddLogLine(QStringLiteral("Неверный формат ответа."));
        return nullptr;
    }
    // An error answer is logged but still returned, so the caller can read its Status and
    // ErrorCode.
    if (response->Status == rsError) {
        qCDebug(lcDeskLink) << "request" << int(Kind) << int(Code) << "refused by the controller: error"
                            << int(response->ErrorCode);
        link.AddLogLine(TC65ErrorText(response->ErrorCode) + QLatin1Char('.'));
    }
    return response;
}

std::unique_ptr<TC65Response> ExecuteCommand(TRequestCode request, IControllerLink& link, const TSelectedState& state) {
    return TC65Request(request).Execute(link, state);
}

std::unique_ptr<TC65Response> RequestParams(const std::vector<uint8_t>& ids, IControllerLink& link,
                                            const TSelectedState& state) {
    TC65Request request(tc65::kReadParams);
    // The payload is one byte per requested parameter id.
    request.AddBytes(ids);
    return request.Execute(link, state);
}

std::unique_ptr<TC65Response> RequestParamValue(int id, IControllerLink& link, const TSelectedState& state) {
    // The id is cut to its low byte, so ids above 255 wrap.
    return RequestParams({static_cast<uint8_t>(id)}, link, state);
}

namespace {

constexpr int32_t kFourthPartFrom = 3080000;  // 3.8.0: the build number counts

// The number of a part, or nothing for a part that is not one.
std::optional<int64_t> PartNumber(const QString& part) {
    bool ok = false;
    const int64_t number = part.toInt(&ok);
    return ok ? std::optional<int64_t>(number) : std::nullopt;
}

}  // namespace

int32_t ParseUserwareVersion(const QString& text, int32_t& version) {
    static const QRegularExpression separators(QStringLiteral("[.\\s]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return kNewestKnownUserware;
    const std::optional<int64_t> major = PartNumber(parts[0]);
    if (!major)
        return -1;
    int64_t number =
        *major * 1000000 + PartNumber(parts[1]).value_or(0) * 10000 + PartNumber(parts[2]).value_or(0) * 100;
    if (number >= kFourthPartFrom && parts.size() > 3)
        number += PartNumber(parts[3]).value_or(0);
    // Checked before version is written, so a -1 result leaves version as it was; on success
    // version keeps the uncapped number while the result is capped.
    if (number < 0 || number > std::numeric_limits<int32_t>::max())
        return -1;
    version = static_cast<int32_t>(number);
    return std::min(version, kNewestKnownUserware);
}

int32_t ReadUserwareVersion(int32_t& version, IControllerLink& link, const TSelectedState& state) {
    try {
        const std::unique_ptr<TC65Response> response = RequestParamValue(piUserwareVersion, link, state);
        // The answer must carry data, its first byte must repeat the requested id, and at least
        // two bytes must remain for the string. A throw from the link or the reads is also turned
        // into -1.
        if (!response || response->BadFormat || response->Status != rsData ||
            response->ReadByte() != piUserwareVersion || response->Remaining() < 2)
            return -1;
        return ParseUserwareVersion(response->ReadString(), version);
    } catch (const std::exception& error) {
        qCDebug(lcDeskLink) << "userware version not read:" << error.what();
        return -1;
    }
}

QString RequestErrorText(const TC65Response* response) {
    if (!response)
        return {};
    if (response->BadFormat)
        return QStringLiteral("Не удаётся распознать ответ.");
    if (response->Status == rsError)
        return TC65ErrorText(response->ErrorCode) + QLatin1Char('.');
    return {};
}
