/*
 * Answers every question about a parameter id from one descriptor table, filtered by a
 * process-wide lighting switch. ParamDesc copies a row and blanks the lighting rows when the
 * switch is off; the type, name, wire type, value writer and value reader all go through it, so
 * the switch reaches serialization too. WriteParamValue and ReadParamValue choose the encoding
 * from the wire type. TParamDescList takes its descriptors once, when it is constructed. Error and
 * event texts come from linear scans of fixed tables, with a fallback text for unknown codes, and
 * the mask helpers convert between a 32-bit mask and a ";"-joined list of 1-based numbers.
 */
#include "messages/TC65Consts.h"

#include "messages/ParamDescTable.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

// Atomic so that SetAsunoMode and AsunoMode may be called from different threads without a data
// race; it starts switched on.
std::atomic<bool> asunoMode{true};

// Inclusive range of TParamId values, 123 to 125 by the enum.
bool IsLightingParam(int id) { return id >= piScheduleControl && id <= piCabinetType; }

}  // namespace

void SetAsunoMode(bool enabled) { asunoMode = enabled; }
bool AsunoMode() { return asunoMode; }

// Out-of-range ids get the default descriptor: type ptNone, group kNoGroup, no flags and an empty
// name. The row is copied, so blanking it below never changes the table itself.
TParamDescRec ParamDesc(int id) {
    if (id < 0 || id >= kParamCount)
        return {};
    TParamDescRec desc = kParamDescTable[static_cast<size_t>(id)];
    // Only type and flags are cleared; group, order and name stay, so a hidden lighting row still
    // sorts into its group in TParamDescList and still has its name in ParamDescName.
    if (!asunoMode && IsLightingParam(id)) {
        desc.Type = ptNone;
        desc.Flags = 0;
    }
    return desc;
}

uint8_t ParamDescType(int id) { return ParamDesc(id).Type; }

QString ParamDescName(int id) { return QString::fromUtf16(ParamDesc(id).Name); }

uint8_t ParamWireType(int id) {
    const uint8_t type = ParamDescType(id);
    // The swap applies only while the password has a type. If it reads as ptNone, it stays ptNone,
    // so WriteParamValue throws and ReadParamValue returns nothing. For example, id 31 described
    // as ptString goes out as ptDWord.
    return id == piPassword && type != ptNone ? uint8_t(ptDWord) : type;
}

namespace {

// A Boolean passes as it is. Any other kind is read through VarToInt64 and counts as true when it
// is nonzero, so 2 writes as true.
bool ToWireBoolean(const TParamValue& value) {
    return value.GetKind() == TParamValue::Kind::Boolean ? value.BooleanValue() : VarToInt64(value) != 0;
}

// Only real-valued kinds are taken, and the real number is used directly as the TDateTime.
TDateTime ToDateTime(const TParamValue& value) {
    if (!value.IsReal())
        throw EVariantError("Not a date-time value");
    return value.RealValue();
}

}  // namespace

// Integer types are cut to their width by static_cast, so 300 written as ptByte becomes 44 (300 −
// 256). Both date-time types go out as a full date-time, and ptTimeOfDay goes out through AddTime.
// A type check that throws does so before anything is appended. Any id whose wire type is ptNone,
// including every id outside 0..191, throws EVariantError naming the id.
void WriteParamValue(TWireWriter& writer, int id, const TParamValue& value) {
    switch (ParamWireType(id)) {
    case ptByte: writer.AddByte(static_cast<uint8_t>(VarToInt64(value))); break;
    case ptWord: writer.AddWord(static_cast<uint16_t>(VarToInt64(value))); break;
    case ptDWord: writer.AddDWord(static_cast<uint32_t>(VarToInt64(value))); break;
    case ptInt64: writer.AddInt64(VarToInt64(value)); break;
    case ptString:
        if (value.GetKind() != TParamValue::Kind::String)
            throw EVariantError("Not a text value");
        writer.AddString(value.Text());
        break;
    case ptDateTime:
    case ptDateTime2: writer.AddDateTime(ToDateTime(value)); break;
    case ptTimeOfDay: writer.AddTime(ToDateTime(value)); break;
    case ptBoolean: writer.AddBoolean(ToWireBoolean(value)); break;
    default: throw EVariantError("No such parameter: " + std::to_string(id));
    }
}

// A short payload does not fail here: the reader fills in zeros and sets its Overrun flag, which
// the caller must check. All three time types come back through ReadDateTime. For ptNone ids
// nothing is consumed and nullopt is returned.
std::optional<TParamValue> ReadParamValue(TWireReader& reader, int id) {
    switch (ParamWireType(id)) {
    case ptByte: return TParamValue::Byte(reader.ReadByte());
    case ptWord: return TParamValue::Word(reader.ReadWord());
    case ptDWord: return TParamValue::DWord(reader.ReadDWord());
    case ptInt64: return TParamValue::Int64(reader.ReadInt64());
    case ptString: return TParamValue::String(reader.ReadString());
    case ptDateTime:
    case ptDateTime2:
    case ptTimeOfDay: return TParamValue::DateTime(reader.ReadDateTime());
    case ptBoolean: return TParamValue::Boolean(reader.ReadBoolean());
    default: return std::nullopt;
    }
}

// The list is a snapshot: a later SetAsunoMode does not change an existing list. Ids that do not
// exist carry group 255 (kNoGroup) and so sort after every real group.
TParamDescList::TParamDescList() {
    items_.reserve(kParamCount);
    for (int id = 0; id < kParamCount; ++id)
        items_.push_back({static_cast<uint8_t>(id), ParamDesc(id)});
    // stable_sort keeps entries with equal group and order in ascending id order, the order in
    // which they were pushed.
    std::stable_sort(items_.begin(), items_.end(), [](const TParamDescObj& a, const TParamDescObj& b) {
        return a.Desc.Group != b.Desc.Group ? a.Desc.Group < b.Desc.Group : a.Desc.Order < b.Desc.Order;
    });
}

namespace {

QStringList ToList(std::initializer_list<const char16_t*> texts) {
    QStringList list;
    for (const char16_t* text : texts)
        list << QString::fromUtf16(text);
    return list;
}

}  // namespace

// The list has 17 names, the same as kParamGroupCount.
QStringList ParamGroupNames() {
    return ToList({
        u"Интерфейсы GPRS и CSD",
        u"Интерфейс COM1",
        u"Интерфейс COM2",
        u"Протокол «Orbeline»",
        u"Протокол «MODBUS»",
        u"Протокол «A1800»",
        u"Дата и время",
        u"Надёжность",
        u"Передача событий по мере возникновения",
        u"Автоматизированная система управления",
        u"Параметры активного Ethernet",
        u"Прозрачный канал",
        u"Состояние канала GPRS1",
        u"Состояние канала GPRS2",
        u"Состояние канала GPRS3",
        u"Режим тестирования ",
        u"Информация и статистика",
    });
}

QStringList EventRegisterNames() {
    return ToList({
        u"Включение, выключение, перезапуск",
        u"Установка и коррекция времени",
        u"Связь и обмен данными",
        u"Конфигурирование",
        u"Телесигнализация и телеуправление",
        u"Служебные события",
    });
}

namespace {

struct TCodeText {
    int Code;
    const char16_t* Text;
};

// Looked up by a linear scan in TC65ErrorText; the codes need not be contiguous, as 127 shows.
const TCodeText kErrorTexts[] = {
    {0, u"Неверный пароль"},
    {1, u"Неверный формат запроса (недопустимая операция)"},
    {2, u"Неверный формат запроса (недопустимая операция)"},
    {3, u"Неверный формат запроса (некорректные данные)"},
    {4, u"Ошибка работы с GPIO"},
    {5, u"Ошибка постановки задания в очередь"},
    {6, u"Операция не поддерживается"},
    {7, u"Команда АСУ НО не может быть передана"},
    {8, u"Команда АСУ НО не выполнена"},
    {9, u"Устройство находится в состоянии перезагрузки"},
    {127, u"Мало памяти"},
};

struct TEventDesc {
    int Code;
    TEventArgKind ArgKind;
    const char16_t* Text;
};

// Each code's argument kind decides how EventArgText renders the event's 64-bit argument. A code
// that is not listed gets no text and no argument.
const TEventDesc kEventDescs[] = {
    {3001, eakNumber, u"Установка логической «1» на дискретном вводе"},
    {3002, eakNumber, u"Установка логического «0» на дискретном вводе"},
    {3003, eakNumber, u"Перевод реле в неактивное состояние («1» на дискретном выводе)"},
    {3004, eakNumber, u"Перевод реле в активное состояние («0» на дискретном выводе)"},
    {3005, eakNumber, u"Ошибка установки состояния реле"},
    {3020, eakNone, u"Изменено расписание АСУНО"},
    {3021, eakNumber, u"Включен по команде контактор "},
    {3022, eakNumber, u"Отключен по команде контактор "},
    {3023, eakNumber, u"Ошибка включения контактора"},
    {3024, eakNumber, u"Ошибка отключения контактора"},
    {3025, eakNumber, u"Вне расписания контактор "},
    {3026, eakNumber, u"По расписанию контактор "},
    {3099, eakNone, u"Ошибка инициализации GPIO"},
    {4070, eakDateTime, u"Сеанс корректировки времени от ИТВ – не требуется"},
    {4071, eakDateTime, u"Сеанс корректировки времени от ИТВ – успешная установка времени"},
    {4072, eakNone, u"Сеанс корректировки времени от ИТВ – неудачно (получено время со статусом недостоверности)"},
    {4073, eakNone, u"Сеанс корректировки времени от ИТВ – неудачно (превышен лимит максимального расхождения)"},
    {4074, eakNone, u"Сеанс корректировки времени от ИТВ – неудачно (ошибка получения данных)"},
    {4075, eakNone, u"Успешная установка времени на ИТВ"},
    {4076, eakNone, u"Установить время на ИТВ не удалось"},
    {5001, eakPortModes, u"Включение устройства"},
    {5002, eakReason, u"Выключение устройства"},
    {5003, eakReason, u"Перезагрузка"},
    {5004, eakParamName, u"Изменение конфигурации"},
    {5005, eakNone, u"Сброс журнала событий"},
    {5006, eakDateTime, u"Установка времени"},
    {5007, eakDateTime, u"Коррекция времени"},
    {5008, eakNone, u"Переход на летнее время"},
    {5009, eakNone, u"Переход на зимнее время"},
    {5010, eakNone, u"Нарушение защиты"},
    {5011, eakNone, u"Несанкционированный доступ"},
    {5012, eakNone, u"Соединение"},
    {5013, eakNone, u"Разъединение"},
    {5014, eakNumber, u"CSD-соединение"},
    {5015, eakNumber, u"CSD-разъединение"},
    {5016, eakNumber, u"GPRS-соединение"},
    {5017, eakNumber, u"GPRS-разъединение"},
    {5018, eakNumber, u"Трафик"},
    {5019, eakNumber, u"CSD-трафик"},
    {5020, eakNumber, u"GPRS-трафик"},
    {5021, eakNone, u"Регистрация в сети GSM"},
    {5022, eakNone, u"Выход из сети GSM"},
    {5051, eakNumber, u"Неудачная попытка установки GPRS-соединения"},
    {5052, eakNone, u"Неудачная попытка открытия COM-порта"},
    {5053, eakNone, u"Вход в состояние паузы"},
    {5054, eakDateTime, u"Сеанс синхронизации времени: время признано синхронным"},
    {5055, eakNone, u"Сеанс синхронизации времени: сервера недоступны"},
    {5056, eakNone, u"Недостаточно памяти"},
    {5057, eakDateTime, u"Перезапуск по программному охранному таймеру"},
    {5058, eakNone, u"Общая ошибка"},
    {5059, eakNone, u"Выполнение удалённого обновления"},
    {5060, eakNumber, u"Вышел таймаут отсутствия входных данных (GPRS)"},
    {5061, eakNone, u"Ошибка работы с SPI"},
    {5062, eakDateTime, u"Реинициализация"},
    {5063, eakNone, u"Перезапуск по аппаратному охранному таймеру"},
    {5064, eakNone, u"Вышел таймаут отсутствия входных данных (CSD)"},
    {5070, eakReason, u"Перезапуск с попыткой переключения на другую SIM-карту"},
    {5071, eakReason, u"Перезапуск с попыткой переключения на основную SIM-карту"},
    {5072, eakReason, u"Перезапуск с попыткой переключения на резервную SIM-карту"},
    {5073, eakNone, u"Ошибка при переключении SIM-карты"},
};

// Linear search that returns the first entry with the code, or nullptr when there is none.
const TEventDesc* FindEvent(int code) {
    const auto found = std::find_if(std::begin(kEventDescs), std::end(kEventDescs),
                                    [code](const TEventDesc& desc) { return desc.Code == code; });
    return found == std::end(kEventDescs) ? nullptr : found;
}

}  // namespace

// A code missing from kErrorTexts, for example 10, gets the generic unknown-error text.
QString TC65ErrorText(uint8_t code) {
    for (const TCodeText& entry : kErrorTexts)
        if (entry.Code == code)
            return QString::fromUtf16(entry.Text);
    return QStringLiteral("Неизвестная ошибка");
}

QString EventCodeText(int code) {
    const TEventDesc* desc = FindEvent(code);
    return desc ? QString::fromUtf16(desc->Text) : QStringLiteral("Неизвестный код события");
}

// Unknown codes report eakNone, so EventArgText returns an empty string for them.
uint8_t EventArgKind(int code) {
    const TEventDesc* desc = FindEvent(code);
    return desc ? desc->ArgKind : eakNone;
}

// eakDateTime treats the argument as Java milliseconds since 1970. eakParamName gives the
// parameter's name only for 0..191, so code 5004 with argument 34 yields ParamDescName(34), and -1
// or 200 yield nothing. Lighting names come through even when the mode is off, because ParamDesc
// keeps the name.
QString EventArgText(int code, int64_t arg) {
    switch (EventArgKind(code)) {
    case eakNumber: return QString::number(arg);
    case eakDateTime: return DateTimeToText(JavaTimeToDateTime(arg));
    case eakPortModes: return PortModesText(static_cast<uint8_t>(arg));
    case eakParamName: return arg >= 0 && arg < kParamCount ? ParamDescName(static_cast<int>(arg)) : QString();
    case eakReason: return ReasonText(static_cast<uint8_t>(arg));
    default: return {};
    }
}

// Bits 0–1 hold the COM1 mode and bits 4–5 the COM2 mode, each an index into the four texts. For
// example, 0x21 gives index 1 for COM1 and index 2 for COM2. Masking with 3 keeps every index
// inside the array.
QString PortModesText(uint8_t modes) {
    static const char16_t* const kModeTexts[] = {u"По умолчанию", u"Конфигуратор", u"Orbeline", u"Неизвестно"};
    return QStringLiteral("COM1: ") + QString::fromUtf16(kModeTexts[modes & 3]) + QStringLiteral("; COM2: ") +
           QString::fromUtf16(kModeTexts[modes >> 4 & 3]);
}

// Reason 0 gives an empty text, and values not listed are shown as a decimal number, for example 7
// as "7".
QString ReasonText(uint8_t reason) {
    switch (reason) {
    case 0: return {};
    case 1: return QStringLiteral("По внешней команде");
    case 2: return QStringLiteral("GPRS: истекли попытки подключения");
    case 3: return QStringLiteral("GPRS: неизвестная ошибка");
    default: return QString::number(reason);
    }
}

namespace {

constexpr int kMaskBits = 32;

// Clamping keeps both mask functions to bits 0..31, so the shift by number − 1 never reaches 32. A
// negative count gives an empty list or a zero mask.
int BitsInUse(int count) { return std::clamp(count, 0, kMaskBits); }

}  // namespace

// For example, mask 0b101 with count 3 gives "1;3". With count 2 it gives "1", because bit 2 lies
// beyond the count.
QString MaskToNumberList(uint32_t mask, int count) {
    QStringList numbers;
    for (int i = 1; i <= BitsInUse(count); ++i)
        if (mask >> (i - 1) & 1u)
            numbers << QString::number(i);
    return numbers.join(QLatin1Char(';'));
}

// For example, "1;3;x;40" with count 32 sets bits 0 and 2, giving 5: "x" does not parse and 40 is
// out of range. Duplicates set the same bit again, and an empty text splits into one empty part
// that fails to parse, giving 0.
uint32_t NumberListToMask(const QString& text, int count) {
    uint32_t mask = 0;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        bool ok = false;
        const int number = part.toInt(&ok);
        if (ok && number >= 1 && number <= BitsInUse(count))
            mask |= 1u << (number - 1);
    }
    return mask;
}
