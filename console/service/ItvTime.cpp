/*
 * Reads the external time source's time and the controller's exchange time, each by its own
 * parameter request, and turns each accepted answer into a date-time; ItvTimeText formats one for
 * display.
 */
#include "service/ItvTime.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

namespace {

constexpr size_t kWireDateTimeSize = 8;

// A response that was not accepted gives nothing; an accepted one must still pass DecodeItvValue.
std::optional<TDateTime> ReadItvValue(uint8_t paramId, IControllerLink& link, const TSelectedState& state) {
    const auto response = RequestParamValue(paramId, link, state);
    if (!ResponseAccepted(response.get()))
        return std::nullopt;
    return DecodeItvValue(paramId, *response);
}

}  // namespace

std::optional<TDateTime> DecodeItvValue(uint8_t paramId, TWireReader payload) {
    // The payload needs at least nine bytes: the id byte and the eight of the date-time. The id is
    // read only when the length check passes.
    if (payload.Remaining() <= kWireDateTimeSize || payload.ReadByte() != paramId)
        return std::nullopt;
    return payload.ReadDateTime();
}

std::optional<TItvTimes> ReadItvTimes(IControllerLink& link, const TSelectedState& state) {
    // Both requests are always sent, even when the first gives nothing.
    const auto itv = ReadItvValue(piItvTime, link, state);
    const auto device = ReadItvValue(piItvExchangeTime, link, state);
    if (!itv || !device)
        return std::nullopt;
    return TItvTimes{*itv, *device};
}

QString ItvTimeText(TDateTime value) {
    return DateTimeToQDateTime(value).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
}
