/*
 * Reads the controller's input word with command kReadInputs and keeps the last good word together
 * with the local time it arrived. The constructor starts from the word read before the window
 * opened.
 */
#include "discrete/DiscretInputsLogic.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

std::optional<uint32_t> DecodeInputWord(TWireReader payload) {
    // Bytes past the first four are ignored.
    if (payload.Remaining() < 4)
        return std::nullopt;
    return payload.ReadDWord();
}

std::optional<uint32_t> ReadDiscretInputs(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages) {
    const auto response = ExecuteCommand(tc65::kReadInputs, link, state);
    if (!ReadSucceeded(response.get(), link, messages))
        return std::nullopt;
    return DecodeInputWord(*response);
}

TDiscretInputsLogic::TDiscretInputsLogic(IControllerLink& link, IMessageBoxes& messages, ILocalClock& clock,
                                         const TSelectedState& state, uint32_t opened)
    : link_(link), messages_(messages), clock_(clock), state_(state) {
    Show(opened);
}

bool TDiscretInputsLogic::Read() {
    const auto inputs = ReadDiscretInputs(link_, state_, messages_);
    // A failed or short read keeps the previous word and read time.
    if (!inputs)
        return false;
    Show(*inputs);
    return true;
}

void TDiscretInputsLogic::Show(uint32_t inputs) {
    // For example, a word of 5 has bits 0 and 2 set, so inputs 0 and 2 read as open.
    inputs_ = inputs;
    readTime_ = DateTimeToText(QDateTimeToDateTime(clock_.Now()));
}
