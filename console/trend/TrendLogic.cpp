/*
 * Lists the parameters offered as trends and reads one parameter's value from the controller.
 * ReadTrendValue requests the value through the link and decodes the answer. TTrendLogic holds the
 * link, the message boxes, its own copy of the selected state and the id, and appends each
 * successful reading to its samples.
 */
#include "trend/TrendLogic.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"
#include "messages/TC65Consts.h"

const std::vector<TTrendItem>& TrendItems() {
    static const std::vector<TTrendItem> items = {
        {0x29, QStringLiteral("Качество сигнала")},
        {0x2B, QStringLiteral("Свободно оперативной памяти")},
        {0x2D, QStringLiteral("Свободно дискового пространства")},
    };
    return items;
}

// The first byte must equal the requested id, and each width is checked against what remains; a
// type outside the four listed gives 0, not nothing.
std::optional<int64_t> DecodeTrendValue(uint8_t paramId, TWireReader payload) {
    if (payload.Remaining() < 1 || payload.ReadByte() != paramId)
        return std::nullopt;
    switch (ParamDescType(paramId)) {
    case ptByte: return payload.Remaining() >= 1 ? std::optional<int64_t>(payload.ReadByte()) : std::nullopt;
    case ptWord: return payload.Remaining() >= 2 ? std::optional<int64_t>(payload.ReadWord()) : std::nullopt;
    case ptDWord: return payload.Remaining() >= 4 ? std::optional<int64_t>(payload.ReadDWord()) : std::nullopt;
    case ptInt64: return payload.Remaining() >= 8 ? std::optional<int64_t>(payload.ReadInt64()) : std::nullopt;
    default: return 0;
    }
}

std::optional<int64_t> ReadTrendValue(uint8_t paramId, IControllerLink& link, const TSelectedState& state,
                                      IMessageBoxes& messages) {
    const auto response = RequestParamValue(paramId, link, state);
    if (!ReadSucceeded(response.get(), link, messages))
        return std::nullopt;
    return DecodeTrendValue(paramId, *response);
}

TTrendLogic::TTrendLogic(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& state, uint8_t paramId,
                         int64_t firstValue)
    : link_(link), messages_(messages), state_(state), paramId_(paramId) {
    // The first reading comes from the caller, so the samples are never empty when the window
    // first draws.
    samples_.Add(firstValue);
}

bool TTrendLogic::Read() {
    // A failed read leaves the samples unchanged, and the window then skips its redraw.
    const auto value = ReadTrendValue(paramId_, link_, state_, messages_);
    if (!value)
        return false;
    samples_.Add(*value);
    return true;
}

QString TTrendLogic::Caption() const { return ParamDescName(paramId_); }
