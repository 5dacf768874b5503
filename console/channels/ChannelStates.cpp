/*
 * Turns the payload of command 6/0 into channel records, and those records into window rows.
 * ReadChannelStates runs the command and, on success, DecodeChannelStates reads records with
 * ReadChannelState until no bytes remain. ChannelRows then formats each record through
 * ChannelShownName, ChannelClientText and ChannelAddressText.
 */
#include "channels/ChannelStates.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

#include <QRegularExpression>

namespace {

// A name cut by the end of the payload may end inside a character: what
// decodes is kept.
QString ReadCutString(TWireReader& payload) {
    // Tries the bytes whole, then without one and then two trailing bytes, and keeps the first
    // non-empty decode. A run of two bytes or fewer that never decodes ends as the decode of zero
    // bytes.
    const uint16_t count = payload.ReadWord();
    std::vector<uint8_t> bytes = payload.ReadBytes(count);
    constexpr size_t kLongestUtf8Tail = 2;  // a three-byte form cut after two bytes
    for (size_t dropped = 0; dropped <= kLongestUtf8Tail && dropped <= bytes.size(); ++dropped) {
        const QString text = Utf8Decode(bytes.data(), bytes.size() - dropped);
        if (!text.isEmpty() || bytes.size() == dropped)
            return text;
    }
    return {};
}

// Fields come in this fixed order on the wire, name first, and each read advances the reader.
TC65ChannelState ReadChannelState(TWireReader& payload) {
    TC65ChannelState state;
    state.Name = ReadCutString(payload);
    state.Client = payload.ReadByte();
    state.Connected = payload.ReadBoolean();
    state.MinAddress = payload.ReadDWord();
    state.MaxAddress = payload.ReadDWord();
    state.IncomingTraffic = payload.ReadInt64();
    state.OutgoingTraffic = payload.ReadInt64();
    return state;
}

}  // namespace

// The reader is taken by value, so the caller's reader stays where it was; an empty payload gives
// no records.
TC65ChannelStates DecodeChannelStates(TWireReader payload) {
    TC65ChannelStates states;
    while (payload.Remaining() > 0)
        states.push_back(ReadChannelState(payload));
    return states;
}

std::optional<TC65ChannelStates> ReadChannelStates(IControllerLink& link, const TSelectedState& state,
                                                   IMessageBoxes& messages) {
    const auto response = ExecuteCommand(tc65::kChannelStates, link, state);
    if (!ReadSucceeded(response.get(), link, messages))
        return std::nullopt;
    return DecodeChannelStates(*response);
}

QString ChannelClientText(uint8_t code) {
    static const QString kTexts[] = {
        QStringLiteral("Orbeline"),         QStringLiteral("MODBUS"),
        QStringLiteral("Меркурий 225.1"),   QStringLiteral("EPQS"),
        QStringLiteral("МЭК 61107"),        QStringLiteral("A1800"),
        QStringLiteral("ЗЕВ-1/2"),          QStringLiteral("Lassen SK II"),
        QStringLiteral("ПСЧ-3ТА/СЭБ-2А"),   QStringLiteral("Меркурий PLC2"),
        QStringLiteral("Прозрачный канал"), QStringLiteral("DLMS канал"),
        QStringLiteral("Тестирование"),     QStringLiteral("Маяк"),
    };
    // The index is the code: 0 is "Orbeline", 5 is "A1800" and 13, the last of 14 entries, is
    // "Маяк".
    return code < std::size(kTexts) ? kTexts[code] : QStringLiteral("Неизвестен");
}

QString ChannelShownName(const QString& name) {
    // Anchored to the whole name: "COM0" shows as "COM1" and "COM9" as "COM10", while "COM10" has
    // two digits and stays as it is.
    static const QRegularExpression kPortName(QRegularExpression::anchoredPattern(QStringLiteral("COM([0-9])")));
    const QRegularExpressionMatch match = kPortName.match(name);
    if (!match.hasMatch())
        return name;
    return QStringLiteral("COM%1").arg(match.captured(1).toInt() + 1);
}

QString ChannelAddressText(uint32_t address) {
    // Zero-padded to width 4 before upper-casing: 10 gives "000A" and 0xABCDE gives "ABCDE".
    return QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper();
}

std::vector<TChannelRow> ChannelRows(const TC65ChannelStates& states) {
    std::vector<TChannelRow> rows;
    for (const TC65ChannelState& state : states)
        rows.push_back({ChannelShownName(state.Name), ChannelClientText(state.Client), state.Connected,
                        ChannelAddressText(state.MinAddress), ChannelAddressText(state.MaxAddress),
                        state.IncomingTraffic, state.OutgoingTraffic});
    return rows;
}
