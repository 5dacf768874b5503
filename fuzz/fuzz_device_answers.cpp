// Controller answers as the date and time window and the events window read
// them: the 13-byte clock answer and a registrator's event records, checked
// against what their lengths allow.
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
    return 0;
}
