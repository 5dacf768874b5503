// Answer bytes from the controller through every reader of a response:
// strings, events, parameter values and lighting records. A well-formed
// UTF-8 text must also survive encoding back to the same bytes.
#include "messages/TC65.h"
#include "messages/TC65Consts.h"

#include <cstdlib>

namespace {

void CheckUtf8RoundTrip(const uint8_t* data, size_t size) {
    const QString text = Utf8Decode(data, size);
    if (!text.isEmpty() && Utf8Encode(text) != std::vector<uint8_t>(data, data + size))
        std::abort();
}

void ReadEverything(TC65Response& response, uint8_t selector) {
    switch (selector % 5) {
    case 0:
        while (response.Remaining() > 0)
            response.ReadString();
        break;
    case 1:
        while (auto event = response.ReadEvent()) {
            event->CodeText();
            event->ArgText();
        }
        break;
    case 2:
        while (response.Remaining() > 0) {
            const uint8_t id = response.ReadByte();
            if (!ReadParamValue(response, id))
                break;
        }
        break;
    case 3: response.ReadDayList(); break;
    default: response.ReadCorrectionList(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckUtf8RoundTrip(data, size);
    if (size == 0)
        return 0;
    TC65Response response = TC65Response::FromAnswer(std::vector<uint8_t>(data + 1, data + size));
    if (!response.BadFormat && response.Status == rsError && RequestErrorText(&response).isEmpty())
        std::abort();
    ReadEverything(response, data[0]);
    if (response.Remaining() > size)
        std::abort();
    return 0;
}
