/*
 * Each parameter row keeps its value as editable Text and converts it both ways: SetValue turns a
 * received value into Text, and GetValue turns Text back into a value, or into Null when Text
 * cannot be read. Typed input passes through TypedToText, which lets masked rows keep their hidden
 * text, and then through Validate before it replaces Text. Rows with a value editor take their
 * text from RunValueEditor instead. ChooseRowClass picks each row's class, first from the id table
 * and then from the wire type.
 */
#include "params/ParamRows.h"

#include "text/ConnectionText.h"
#include "text/DurationText.h"

#include "messages/WireEncoding.h"
#include "params/ParamRowKinds.h"

#include <QRegularExpression>

namespace {

constexpr int kRegisterCount = 6;
constexpr int64_t kLargestTypedDuration = 86399999999;  // 999 days 23:59:59.999

const QString kEditorHint = QStringLiteral("В случае затруднения воспользуйтесь кнопкой справа от строки ввода.");

// Compiles the pattern again on every call.
bool Matches(const QString& pattern, const QString& text) { return QRegularExpression(pattern).match(text).hasMatch(); }

// The text of a value that converts to 64 bits; nothing for other kinds.
std::optional<int64_t> AsInt64(const TParamValue& value) {
    try {
        // Values that do not convert throw EVariantError, which is turned here into an empty
        // result.
        return VarToInt64(value);
    } catch (const EVariantError&) {
        return std::nullopt;
    }
}

const QString kTimeFormat = QStringLiteral("HH:mm:ss");

std::optional<QTime> ReadTimeText(const QString& text) {
    // Formats are tried in order and the first valid one wins; for example, "7:05" passes through
    // "H:mm" and takes 0 seconds.
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime value = QTime::fromString(text.trimmed(), QString::fromLatin1(format));
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

// Date and time are read apart: a local-time reading would refuse the hour
// that a daylight-saving change skips.
std::optional<QDateTime> ReadDateTimeText(const QString& text) {
    const QStringList parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    // Accepts one or two space-separated parts; a date on its own means midnight, and three or
    // more parts are refused.
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    const QDate date = QDate::fromString(parts.at(0), QStringLiteral("dd.MM.yyyy"));
    const auto time = parts.size() > 1 ? ReadTimeText(parts.at(1)) : QTime(0, 0);
    if (!date.isValid() || !time)
        return std::nullopt;
    return QDateTime(date, *time, Qt::UTC);
}

}  // namespace

QString DurationFormatMessage() {
    return QStringLiteral(
               "Задайте количество миллисекунд или время в формате «? сут ? ч ? мин ? с ? мс».\r"
               "Например: «5000» (5 секунд) или «1 ч 30 мин» (1,5 часа).\r\r") +
           kEditorHint;
}

QString SerialFormatMessage() {
    return QStringLiteral(
               "Ошибочная запись параметров последовательного порта.\r"
               "Примеры правильной записи: «9600 8N1», «9600 8O1», «115200 8E1».\r\r"
               "Допустимые значения:\r\r"
               "  битрейт:\r"
               "    300, 600, 1200, 2400, 4800, 9600, 14400, 19200,\r"
               "    28800, 38400, 57600, 115200, 230400, 460800;\r"
               "  биты данных: 7, 8;\r"
               "  контроль ошибок: O, E, N;\r"
               "  стоп-биты: 1.\r\r") +
           kEditorHint;
}

QString TimeZoneFormatMessage() {
    return QStringLiteral(
               "Задайте смещение от Гринвича в формате «GMT+ЧЧ:ММ» или «GMT-ЧЧ:ММ».\r"
               "Например: «GMT+03:00» (московское время).\r\r") +
           kEditorHint;
}

QString RegisterListMessage() {
    return QStringLiteral(
               "Регистраторы с принудительным сохранением задаются перечислением\r"
               "их номеров через точку с запятой.\r\r") +
           kEditorHint;
}

// The order matters: the client list keeps the leading entries whose number is not above the
// device version and stops at the first larger one, so the numbers must never decrease down the
// table.
const std::vector<TClientEntry> kClientTable = {
    {u"Определяется устройством", 0},
    {u"Orbeline", 0},
    {u"СЭТ-4ТМ", 0},
    {u"ПСЧ-4ТМ", 0},
    {u"Меркурий 230", 0},
    {u"MODBUS", 0},
    {u"Меркурий 225.1", 0},
    {u"EPQS", 2000600},
    {u"МЭК 61107", 3000000},
    {u"A1800", 3000000},
    {u"ЗЕВ", 3000000},
    {u"Lassen SK II", 3000000},
    {u"ПСЧ-3ТА", 3040000},
    {u"СЭБ-2А", 3040000},
    {u"ГАММА", 3060000},
    {u"Активный Ethernet", 3070000},
    {u"Меркурий 203", 3070000},
    {u"Энергомера СЕ 102", 3070000},
    {u"Меркурий PLC2", 3090000},
    {u"Прозрачный канал", 3090105},
    {u"DLMS канал", 3090300},
    {u"Тестирование", 3090302},
    {u"Маяк", 3090400},
};

// --- the base row ---------------------------------------------------------

bool TParamRow::AcceptTypedText(const QString& typed, QString& error) {
    // Unmasks before validating, so the check sees the real text and not the mask.
    const QString text = TypedToText(typed);
    if (!Validate(text, error))
        return false;
    Text = text;
    return true;
}

bool TParamRow::Validate(const QString&, QString&) const { return true; }

void TParamRow::SetValue(const TParamValue& value) {
    // A value of another kind leaves Text as it was.
    if (value.GetKind() == TParamValue::Kind::String)
        Text = value.Text();
}

// --- numbers --------------------------------------------------------------

TParamValue TC65IntRow::GetValue() const {
    bool ok = false;
    const int32_t number = Text.trimmed().toInt(&ok);
    // Unreadable text gives Null, which Normalise takes as a reason to leave the typed text in
    // place.
    return ok ? TParamValue::Int32(number) : TParamValue::Null();
}

void TC65IntRow::SetValue(const TParamValue& value) {
    if (value.IsInteger())
        Text = QString::number(value.IntegerValue());
}

// An empty password is shown as empty, so a missing password stays visible; any other password is
// shown as the mask.
QString TC65PasswordRow::DisplayText() const { return Text.isEmpty() ? Text : kPasswordMask; }

// Leaving the mask untouched keeps the stored password.
QString TC65PasswordRow::TypedToText(const QString& typed) const { return typed == kPasswordMask ? Text : typed; }

TParamValue TC65LongRow::GetValue() const {
    bool ok = false;
    const qlonglong number = Text.trimmed().toLongLong(&ok);
    return ok ? TParamValue::Int64(number) : TParamValue::Null();
}

void TC65LongRow::SetValue(const TParamValue& value) {
    if (const auto number = AsInt64(value))
        Text = QString::number(*number);
}

TParamValue TC65HexRow::GetValue() const {
    bool ok = false;
    const uint number = Text.trimmed().toUInt(&ok, 16);
    // The row edits four digits; a sign or a longer number is no address.
    if (!ok || !Matches(QStringLiteral("^[0-9A-Fa-f]{1,8}$"), Text.trimmed()) || number > 0x7FFFFFFF)
        return TParamValue::Null();
    return TParamValue::Int32(static_cast<int32_t>(number));
}

void TC65HexRow::SetValue(const TParamValue& value) {
    if (value.IsInteger())
        Text = QStringLiteral("%1")
                   .arg(static_cast<qulonglong>(value.IntegerValue()) & 0xFFFFFFFFu, 4, 16, QLatin1Char('0'))
                   .toUpper();
}

// Only the exact text "1" means true; any other text, including "true", means false.
TParamValue TC65BooleanRow::GetValue() const { return TParamValue::Boolean(Text == u"1"); }

void TC65BooleanRow::SetValue(const TParamValue& value) {
    if (value.GetKind() == TParamValue::Kind::Boolean)
        Text = value.BooleanValue() ? QStringLiteral("1") : QStringLiteral("0");
}

// --- times ----------------------------------------------------------------

TParamValue TC65DateTimeRow::GetValue() const {
    const auto value = ReadDateTimeText(Text);
    return value ? TParamValue::DateTime(QDateTimeToDateTime(*value)) : TParamValue::Null();
}

void TC65DateTimeRow::SetValue(const TParamValue& value) {
    if (value.IsReal())
        Text = DateTimeToText(value.RealValue());
}

TParamValue TC65TimeRow::GetValue() const {
    const auto time = ReadTimeText(Text);
    return time ? TParamValue::DateTime(time->msecsSinceStartOfDay() / kMsPerDay) : TParamValue::Null();
}

void TC65TimeRow::SetValue(const TParamValue& value) {
    if (value.IsReal())
        Text = DateTimeToQDateTime(value.RealValue()).time().toString(kTimeFormat);
}

// --- lists ----------------------------------------------------------------

TParamValue TC65CustomListRow::GetValue() const {
    // A text that is not in the list gives -1.
    return TParamValue::Int32(static_cast<int32_t>(items_.indexOf(Text)));
}

void TC65CustomListRow::SetValue(const TParamValue& value) {
    if (!value.IsInteger())
        return;
    const int64_t index = value.IntegerValue();
    // An index outside the list empties the text.
    Text = index >= 0 && index < items_.size() ? items_.at(index) : QString();
}

TC65ClientsListRow::TC65ClientsListRow(int32_t version) {
    for (const TClientEntry& client : kClientTable) {
        // Stops at the first entry newer than the device, relying on the table's rising order.
        if (client.Version > version)
            break;
        items_ << QString::fromUtf16(client.Name);
    }
}

void TC65PortModesRow::SetValue(const TParamValue& value) {
    if (value.IsInteger())
        Text = PortModesText(static_cast<uint8_t>(value.IntegerValue()));
}

// --- button rows ----------------------------------------------------------

void TParamRow::Normalise() {
    const TParamValue value = GetValue();
    // The round trip rewrites Text in the row's own form, for example hex "ff" becomes "00FF",
    // while text that cannot be read is left as typed.
    if (!value.IsNull())
        SetValue(value);
}

bool TParamRow::RunValueEditor(const TValueEditorFactory& factory) {
    const auto kind = EditorKind();
    // There is nothing to run when the row has no editor kind or no factory is given.
    if (!kind || !factory)
        return false;
    const std::unique_ptr<IValueEditor> editor = factory(*kind);
    if (!editor)
        return false;
    editor->SetText(Text);
    QString chosen;
    // False also when the editor is cancelled or the text is unchanged, so false always means that
    // there is nothing new to write.
    if (!editor->Execute() || !editor->GetText(chosen) || chosen == Text)
        return false;
    Text = chosen;
    return true;
}

TParamValue TC65TimeoutRow::GetValue() const {
    const auto duration = StrToDuration(Text);
    return duration ? TParamValue::Int64(*duration) : TParamValue::Null();
}

void TC65TimeoutRow::SetValue(const TParamValue& value) {
    if (const auto number = AsInt64(value))
        Text = DurationToStr(*number);
}

bool TC65TimeoutRow::Validate(const QString& typed, QString& error) const {
    static const QString units = QStringLiteral("(сут|ч|мин|с|мс)");
    if (!Matches(QStringLiteral("^\\d+$"), typed) &&
        !Matches(QStringLiteral("^(\\d+\\s%1\\s)*(\\d+\\s%1)$").arg(units), typed)) {
        error = DurationFormatMessage();
        return false;
    }
    const auto duration = StrToDuration(typed);
    // A text that matched the pattern but could not be converted is reported as too large.
    if (!duration || *duration > kLargestTypedDuration) {
        error = QStringLiteral("Слишком большое значение.");
        return false;
    }
    return true;
}

QString TC65GprsRow::DisplayText() const { return MaskProfilePassword(Text); }

QString TC65GprsRow::TypedToText(const QString& typed) const { return UnmaskProfilePassword(typed, Text); }

TParamValue TC65GprsRow::GetValue() const { return TParamValue::String(MergeProfileIntoBearer(Text, device_)); }

void TC65GprsRow::SetValue(const TParamValue& value) {
    if (value.GetKind() != TParamValue::Kind::String)
        return;
    device_ = value.Text();
    Text = BearerToProfileText(device_);
}

TParamValue TC65CommRow::GetValue() const {
    const QString merged = MergeSerialIntoDevice(Text, device_);
    if (!merged.isEmpty())
        return TParamValue::String(merged);
    // An unreadable device string shown as it came goes back as it came.
    return TParamValue::String(Text == device_ ? device_ : QString());
}

void TC65CommRow::SetValue(const TParamValue& value) {
    if (value.GetKind() != TParamValue::Kind::String)
        return;
    device_ = value.Text();
    // Shows the short form when the device text can be read, and otherwise the raw text, which
    // GetValue then returns unchanged.
    Text = SerialDeviceToShort(device_).value_or(device_);
}

bool TC65CommRow::Validate(const QString& typed, QString& error) const {
    // Needs one rate from kSerialRates, 7 or 8 data bits, parity O, E or N, and one stop bit, for
    // example "9600 8N1".
    if (Matches(QStringLiteral("^(%1)\\s([78])([OEN])([1])$").arg(kSerialRates), typed))
        return true;
    error = SerialFormatMessage();
    return false;
}

TParamValue TC65TimeZoneRow::GetValue() const {
    const QString text = Text.toUpper();
    // Needs "GMT", a sign and at least one further character; the upper-casing also lets "gmt"
    // through here.
    if (text.size() <= 4 || !text.startsWith(QStringLiteral("GMT")))
        return TParamValue::Null();
    const QChar sign = text.at(3);
    if (sign != u'+' && sign != u'-')
        return TParamValue::Null();
    const QStringList parts = text.mid(4).split(u':');
    if (parts.size() > 2)
        return TParamValue::Null();
    bool hoursOk = false;
    bool minutesOk = true;
    const qlonglong hours = parts.at(0).toLongLong(&hoursOk);
    const qlonglong minutes = parts.size() > 1 ? parts.at(1).toLongLong(&minutesOk) : 0;
    // Bounded so that the sum cannot overflow; the value check sets the real limits.
    if (!hoursOk || !minutesOk || hours < 0 || minutes < 0 || hours > 1000000 || minutes > 1000000)
        return TParamValue::Null();
    // Missing minutes count as 0: "GMT+3" gives 3·3600000 = 10800000, and "GMT-03:30" gives
    // -(3·3600000 + 30·60000) = -12600000.
    const int64_t magnitude = hours * 3600000 + minutes * 60000;
    return TParamValue::Int64(sign == u'-' ? -magnitude : magnitude);
}

void TC65TimeZoneRow::SetValue(const TParamValue& value) {
    const auto number = AsInt64(value);
    if (!number)
        return;
    const TDurationParts parts = DecodeDuration(*number);
    Text = QStringLiteral("GMT%1%2:%3")
               .arg(QChar(*number < 0 ? u'-' : u'+'))
               .arg(parts.Hours, 2, 10, QLatin1Char('0'))
               .arg(parts.Minutes, 2, 10, QLatin1Char('0'));
}

bool TC65TimeZoneRow::Validate(const QString& typed, QString& error) const {
    // Stricter than GetValue: typed text needs upper-case GMT, explicit minutes and at most two
    // digits per part, so "GMT+3" can be read but cannot be typed.
    if (Matches(QStringLiteral("^GMT[+-]\\d{1,2}\\:\\d{1,2}$"), typed))
        return true;
    error = TimeZoneFormatMessage();
    return false;
}

TParamValue TC65RegModesRow::GetValue() const {
    // The number list becomes a bit mask over the six registers.
    return TParamValue::Int32(static_cast<int32_t>(NumberListToMask(Text, kRegisterCount)));
}

void TC65RegModesRow::SetValue(const TParamValue& value) {
    if (value.IsInteger())
        Text = MaskToNumberList(static_cast<uint32_t>(value.IntegerValue()), kRegisterCount);
}

bool TC65RegModesRow::Validate(const QString& typed, QString& error) const {
    // Allows only digits and semicolons, and the empty text as well; the pattern does not check
    // register numbers against the range.
    if (Matches(QStringLiteral("^[\\d;]*$"), typed))
        return true;
    error = RegisterListMessage();
    return false;
}

TCategoryRow::TCategoryRow(const QString& caption) {
    Caption = caption;
    // Category rows are read-only captions that group the rows below them.
    ReadOnly = true;
}

// --- the choice of a class ------------------------------------------------

std::unique_ptr<TParamRow> ChooseRowClass(uint8_t id, const TParamDescRec& desc, int32_t version) {
    // A kind of the id's own takes precedence; only ByType goes on to the wire type, and an
    // unknown type becomes a string row.
    switch (ParamRowKind(id)) {
    case TParamRowKind::Gprs: return std::make_unique<TC65GprsRow>();
    case TParamRowKind::Serial: return std::make_unique<TC65CommRow>();
    case TParamRowKind::TimeServers: return std::make_unique<TC65TimeServersRow>();
    case TParamRowKind::Duration: return std::make_unique<TC65TimeoutRow>();
    case TParamRowKind::TimeZone: return std::make_unique<TC65TimeZoneRow>();
    case TParamRowKind::Hex: return std::make_unique<TC65HexRow>();
    case TParamRowKind::PortModes: return std::make_unique<TC65PortModesRow>();
    case TParamRowKind::Clients: return std::make_unique<TC65ClientsListRow>(version);
    case TParamRowKind::RegModes: return std::make_unique<TC65RegModesRow>();
    case TParamRowKind::AlarmEvents: return std::make_unique<TC65AlarmRow>();
    case TParamRowKind::Password: return std::make_unique<TC65PasswordRow>();
    case TParamRowKind::Brightness: return std::make_unique<TC65DimmerRow>();
    case TParamRowKind::Holidays: return std::make_unique<TC65HolidaysRow>();
    case TParamRowKind::ByType: break;
    }
    switch (desc.Type) {
    case ptByte:
    case ptWord:
    case ptDWord: return std::make_unique<TC65IntRow>();
    case ptInt64: return std::make_unique<TC65LongRow>();
    case ptDateTime:
    case ptDateTime2: return std::make_unique<TC65DateTimeRow>();
    case ptTimeOfDay: return std::make_unique<TC65TimeRow>();
    case ptBoolean: return std::make_unique<TC65BooleanRow>();
    default: return std::make_unique<TC65StringRow>();
    }
}
