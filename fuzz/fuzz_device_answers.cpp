// Controller answers as the device windows read them: the 13-byte clock
// answer, a registrator's event records, the lighting cabinet's state word
// and its type (parameter 125), checked against what their lengths allow.
#include "CabinetLogic.h"
#include "datetime/DeviceClock.h"
#include "events/EventLog.h"

#include <cstdlib>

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
    return 0;
}
