/*
 * Builds the two output requests, checks the pulse text, and turns each outcome into a result for
 * the window. A switch or pulse that succeeds shows one info message. One that fails returns
 * Failed and shows nothing more here. A bad duration shows its own error, and no request is sent.
 */
#include "discrete/DiscretOutputsLogic.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

bool SetDiscretOutput(IControllerLink& link, const TSelectedState& state, uint8_t output, bool inactive,
                      IMessageBoxes& messages) {
    TC65Request request(tc65::kSetOutput);
    // The output number is added as a double word, though it arrives as one byte.
    request.AddDWord(output);
    request.AddBoolean(inactive);
    return WriteAcknowledged(request, link, state, messages);
}

bool PulseDiscretOutput(IControllerLink& link, const TSelectedState& state, uint8_t output, int32_t durationMs,
                        IMessageBoxes& messages) {
    TC65Request request(tc65::kPulseOutput);
    request.AddDWord(output);
    // The 32-bit duration is added as a 64-bit value.
    request.AddInt64(durationMs);
    return WriteAcknowledged(request, link, state, messages);
}

std::optional<int32_t> PulseDuration(const QString& text) {
    bool ok = false;
    // toInt fails on empty, non-numeric, fractional or out-of-range text: "250" gives 250, while
    // "12.5" and "3000000000" give nothing.
    const int32_t value = text.toInt(&ok);
    // This rejects zero and negative numbers: "0" and "-5" give nothing.
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

TOutputResult TDiscretOutputsLogic::Reported(bool switched) {
    // A failed write returns Failed with no further message.
    if (!switched)
        return TOutputResult::Failed;
    messages_.ShowInfo(QStringLiteral("Состояние дискретного вывода изменено."));
    return TOutputResult::Switched;
}

TOutputResult TDiscretOutputsLogic::Switch(uint8_t output, bool inactive) {
    return Reported(SetDiscretOutput(link_, state_, output, inactive, messages_));
}

TOutputResult TDiscretOutputsLogic::Pulse(uint8_t output, const QString& durationText) {
    const auto duration = PulseDuration(durationText);
    // Nothing is sent when the duration is bad.
    if (!duration) {
        messages_.ShowError(QStringLiteral("Необходимо ввести целое положительное число."));
        return TOutputResult::BadDuration;
    }
    return Reported(PulseDiscretOutput(link_, state_, output, *duration, messages_));
}
