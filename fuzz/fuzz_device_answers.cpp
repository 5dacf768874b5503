// Controller answers as the device windows read them, checked against what
// their lengths allow: the 13-byte clock answer, a registrator's event
// records, the lighting cabinet's state word and its type (parameter 125),
// the channel records, a trend value, the input word, a time-source value,
// the userware data and an AT answer's lines.
#include "CabinetLogic.h"
#include "atcommand/AtConsoleLogic.h"
#include "channels/ChannelStates.h"
#include "datetime/DeviceClock.h"
#include "discrete/DiscretInputsLogic.h"
#include "events/EventLog.h"
#include "service/ItvTime.h"
#include "trend/TrendLogic.h"
#include "userware/UserwareUpload.h"

#include <cmath>
#include <cstdlib>

namespace {

void CheckLightingAnswers(const uint8_t* data, size_t size, std::vector<uint8_t> answer) {
    answer[0] = 5;
    TC65Response stateAnswer = TC65Response::FromAnswer(answer);
    const std::optional<uint32_t> word = StateWord(stateAnswer);
    if (word.has_value() != (size >= 4) ||
        (word && *word != (uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3])))
        std::abort();

    answer[0] = 0;
    TC65Response typeAnswer = TC65Response::FromAnswer(answer);
    const std::optional<int> type = CabinetType(typeAnswer);
    if (type.has_value() != (size >= 2 && data[0] == 125) || (type && *type != data[1]))
        std::abort();
}

void CheckMonitorAnswers(const std::vector<uint8_t>& payload) {
    const size_t size = payload.size();
    // Every channel record takes at least one byte; a name no more than came.
    const TC65ChannelStates channels = DecodeChannelStates(TWireReader(payload));
    if (channels.size() > size)
        std::abort();
    for (const TChannelRow& row : ChannelRows(channels))
        if (row.Name.size() > qsizetype(size) + 1 || row.MinAddress.size() < 4)
            std::abort();

    for (const uint8_t id : {0x29, 0x2B, 0x2D, 0x23})
        if (DecodeTrendValue(id, TWireReader(payload)) && (size < 1 || payload[0] != id))
            std::abort();
    if (DecodeInputWord(TWireReader(payload)).has_value() != (size >= 4))
        std::abort();
    if (DecodeItvValue(piItvTime, TWireReader(payload)).has_value() != (size > 8 && payload[0] == piItvTime))
        std::abort();
    if (const auto info = DecodeUserwareInfo(TWireReader(payload)); info && !std::isfinite(info->Revision))
        std::abort();

    const QString answerText = Utf8Decode(payload);
    const QStringList lines = SplitAtAnswer(answerText);
    if (lines.isEmpty() || lines.size() > answerText.count(QLatin1Char('\r')) + 1)
        std::abort();
    TAtAnswerLines memo;
    memo.Append(answerText);
    if (memo.Lines().size() > size_t(TAtAnswerLines::kMaxLines))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> payload(data, data + size);

    const auto clock = DecodeClockAnswer(TWireReader(payload));
    if (clock && size != kClockAnswerSize)
        std::abort();

    std::vector<uint8_t> answer = {1, 0};
    answer.insert(answer.end(), payload.begin(), payload.end());
    TC65Response response = TC65Response::FromAnswer(answer);
    const auto events = ReadEventRecords(response);
    if (events.size() != size / kEventRecordSize || response.Remaining() != size % kEventRecordSize)
        std::abort();
    for (const auto& event : events) {
        event.CodeText();
        event.ArgText();
    }

    CheckLightingAnswers(data, size, answer);
    CheckMonitorAnswers(payload);
    return 0;
}
