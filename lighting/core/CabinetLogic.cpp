/*
 * Reads a lighting cabinet's state word and type from a station and sends contactor switch
 * commands. OpenCabinet runs two exchanges in order: the state word first, then parameter
 * piCabinetType only if a word came back. It tells the operator why when either step yields
 * nothing or the type is 0. TOutLighteningLogic keeps one station and shares commandInFlight_
 * between Switch and Read, so a refresh issues no request while a command runs. CabinetIndicators
 * and CabinetLook are fixed tables the window draws from.
 */
#include "CabinetLogic.h"

#include "LightingTrace.h"
#include "messages/OperatorMessages.h"
#include "messages/TC65.h"
#include "messages/TC65Params.h"

#include <QScopedValueRollback>

namespace {

// The state word is one DWord; checking the remaining bytes first keeps ReadDWord from running on
// a short answer.
constexpr size_t kStateWordSize = 4;
constexpr int kMostContactors = 3;

}  // namespace

const std::array<TCabinetIndicator, kCabinetIndicatorCount>& CabinetIndicators() {
    // Built once on the first call and returned by reference afterwards; each entry's Bit equals
    // its position in the array.
    static const std::array<TCabinetIndicator, kCabinetIndicatorCount> indicators{{
        {0, "Image22", "TC 0 \rКонтактор 1", false},
        {1, "Image20", "TC 1", false},
        {2, "Image21", "TC 2", false},
        {3, "Image23", "TC 3", false},
        {4, "Image24", "TC 4", false},
        {5, "Image25", "TC 5", false},
        {6, "Image19", " TC 6", false},
        {7, "Image16", "Режим работы шкафа", true},
        {8, "Image17", "Датчик двери шкафа", true},
        {9, "Image18", "Датчик освещённости", true},
    }};
    return indicators;
}

TCabinetLook CabinetLook(int type) {
    static const TMaskPlace masks[] = {TMaskPlace::OverContactors2And3, TMaskPlace::OverContactor3,
                                       TMaskPlace::BelowContactor3};
    // Only types 1..kMostContactors index masks[]; type 0, 4 or a negative type gives an empty
    // list with the mask Unchanged.
    if (type < 1 || type > kMostContactors)
        return {};
    TCabinetLook look;
    // Type 2, for example, lists KM1 and KM2 and takes masks[1], OverContactor3.
    for (int k = 1; k <= type; ++k)
        look.Contactors << QStringLiteral("KM%1").arg(k);
    look.Mask = masks[type - 1];
    return look;
}

std::optional<uint32_t> StateWord(TC65Response& response) {
    // Bit 31 is a bit like the others, not a sign of failure.
    if (response.Remaining() < kStateWordSize)
        return std::nullopt;
    return response.ReadDWord();
}

std::optional<int> CabinetType(TC65Response& response) {
    // The status is checked before any read; the first byte is then consumed as the parameter id,
    // and the value byte is read only after that id matches and one byte remains.
    if (response.Status != rsData || response.ReadByte() != piCabinetType || response.Remaining() < 1)
        return std::nullopt;
    return response.ReadByte();
}

TLightingState ReadLightingState(IControllerLink& link, const TSelectedState& station, IMessageBoxes& messages) {
    const std::unique_ptr<TC65Response> response = ExecuteCommand(tc65::kReadInputs, link, station);
    // The default return has ShortAnswer false, so OpenCabinet shows no short-answer message on
    // top of the error already shown.
    if (!response || response->Status == rsError) {
        ShowResponseError(messages, response.get());
        link.SetAbort(true);
        return {};
    }
    const std::optional<uint32_t> word = StateWord(*response);
    return {word, !word};
}

std::optional<int> ReadCabinetType(IControllerLink& link, const TSelectedState& station) {
    // A throwing request is logged to the link and gives nothing, the same result as an unreadable
    // answer.
    try {
        const std::unique_ptr<TC65Response> response = RequestParamValue(piCabinetType, link, station);
        return response ? CabinetType(*response) : std::nullopt;
    } catch (const std::exception& error) {
        link.AddLogLine(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<TCabinetOpening> OpenCabinet(IControllerLink& link, IMessageBoxes& messages) {
    const TSelectedState& station = *link.GetSelectedState();
    const TLightingState state = ReadLightingState(link, station, messages);
    // Nothing is returned after this message, because a short answer also leaves Word empty.
    if (state.ShortAnswer)
        messages.ShowError(QStringLiteral("Состояние шкафа не прочитано: в ответе меньше 4 байт."));
    if (!state.Word)
        return std::nullopt;
    const std::optional<int> type = ReadCabinetType(link, station);
    if (!type) {
        messages.ShowError(QStringLiteral("Не удалось прочитать тип комплектации шкафа автоматики (параметр 125)."));
        return std::nullopt;
    }
    // Only 0 is refused here; a type such as 4 opens a window whose CabinetLook lists no
    // contactors.
    if (*type == 0) {
        messages.ShowError(QStringLiteral("Тип комплектации шкафа автоматики не задан (параметр 125 равен 0)."));
        return std::nullopt;
    }
    return TCabinetOpening{*state.Word, *type};
}

TOutLighteningLogic::TOutLighteningLogic(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& station)
    : link_(link), messages_(messages), stationState_(station) {}

std::optional<uint32_t> TOutLighteningLogic::Read() {
    if (commandInFlight_) {
        qCDebug(lcLighting) << "cabinet state read passed over: a switch command runs";
        return std::nullopt;
    }
    return ReadLightingState(link_, stationState_, messages_).Word;
}

void TOutLighteningLogic::SwitchOn(int index) { Switch(true, index); }

void TOutLighteningLogic::SwitchOff(int index) { Switch(false, index); }

void TOutLighteningLogic::Switch(bool on, int index) {
    // The flag is restored on every exit, exceptions included, and stays set through ShowInfo, so
    // Read also skips while that message is open.
    const QScopedValueRollback inFlight(commandInFlight_, true);
    bool acknowledged = false;
    try {
        TC65Request request(on ? tc65::kContactorOn : tc65::kContactorOff);
        request.AddByte(static_cast<uint8_t>(index));
        acknowledged = WriteAcknowledged(request, link_, stationState_, messages_);
    } catch (const std::exception& error) {
        // A thrown exchange is logged only; acknowledged stays false, so no message follows.
        link_.AddLogLine(QString::fromUtf8(error.what()));
    }
    if (acknowledged)
        messages_.ShowInfo(on ? QStringLiteral("Передана команда включения")
                              : QStringLiteral("Передана команда отключения"));
}
