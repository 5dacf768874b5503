// The parameter dictionary and the code texts, row by row.
#include "messages/TC65Consts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using Bytes = std::vector<uint8_t>;

// Restores the lighting switch whatever a test does to it.
struct AsunoModeGuard {
    // The switch is read when the guard is built, before the test changes it, so the destructor
    // can put that same value back.
    bool saved = AsunoMode();
    // This runs on every way out of the test body, including a failed ASSERT that returns early,
    // so later tests see the switch as it was before this one.
    ~AsunoModeGuard() { SetAsunoMode(saved); }
};

TEST(ParamDictionary, DescriptorRows) {
    // Each row pairs an id with the record ParamDesc must give for it. The rows sample ids across
    // groups and types. Row 31 is the password: its group 255 is why the sorted list later files
    // it among the missing ids.
    const struct {
        int id;
        TParamDescRec row;
    } rows[] = {
        {0, {6, 6, 3, 0, 0, 0, kNoMaxVersion, 10, u"Дата и время"}},
        {2, {5, 1, 3, 0, 0, 0, 1010400, 25, u"Параметры последовательного порта (режим счётчика)"}},
        {16, {9, 3, 3, 0, 1, 1010200, 1010200, 0, u"Оптимизированная отправка данных"}},
        {25, {9, 0, 3, 1, 0, 0, kNoMaxVersion, 110, u"Разрешение CSD-соединений"}},
        {31, {5, 255, 2, 0, 0, 0, kNoMaxVersion, 0, u"Пароль"}},
        {41, {1, 16, 1, 0, 0, 0, kNoMaxVersion, 100, u"Текущее качество сигнала"}},
        {69, {9, 6, 1, 0, 0, 1010200, kNoMaxVersion, 15, u"Текущее время — летнее"}},
        {114, {8, 0, 3, 0, 1, 3000300, kNoMaxVersion, 90, u"Время начала GPRS-сеанса по расписанию"}},
        {130, {3, 7, 3, 1, 1, 3040200, kNoMaxVersion, 50, u"Размер регистратора «Включение, выключение, перезапуск»"}},
        {147, {5, 10, 3, 0, 0, 3070000, 3079900, 70, u"Адрес DNS-сервера"}},
        {182, {9, 15, 3, 1, 0, 3090302, kNoMaxVersion, 10, u"Разрешение работы в тестовом режиме"}},
        {191, {3, 0, 3, 1, 0, 3100117, kNoMaxVersion, 160, u"Размер системного буфера записи GPRS, байт"}},
    };
    // Fields are compared one at a time so a failure names both the field and the id. The name
    // goes through ParamDescName, with the expected UTF-16 literal converted by fromUtf16.
    for (const auto& r : rows) {
        const TParamDescRec desc = ParamDesc(r.id);
        EXPECT_EQ(desc.Type, r.row.Type) << r.id;
        EXPECT_EQ(desc.Group, r.row.Group) << r.id;
        EXPECT_EQ(desc.Flags, r.row.Flags) << r.id;
        EXPECT_EQ(desc.Service, r.row.Service) << r.id;
        EXPECT_EQ(desc.Restart, r.row.Restart) << r.id;
        EXPECT_EQ(desc.MinVersion, r.row.MinVersion) << r.id;
        EXPECT_EQ(desc.MaxVersion, r.row.MaxVersion) << r.id;
        EXPECT_EQ(desc.Order, r.row.Order) << r.id;
        EXPECT_EQ(ParamDescName(r.id), QString::fromUtf16(r.row.Name)) << r.id;
    }
}

// The 33 ids listed are gaps in the dictionary. They must answer with an empty record, and every
// other id below kParamCount must answer with a filled one.
TEST(ParamDictionary, MissingIdsAreEmptyAndNoOthers) {
    const std::set<int> missing{27, 28, 29, 30, 52, 53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63, 77,
                                78, 79, 87, 88, 89, 119, 126, 127, 128, 129, 136, 137, 138, 139, 151, 152};
    // Running two ids past kParamCount checks that lookups beyond the table also give the empty
    // record.
    for (int id = 0; id < kParamCount + 2; ++id) {
        const TParamDescRec desc = ParamDesc(id);
        const bool exists = id < kParamCount && !missing.count(id);
        EXPECT_EQ(desc.Type != ptNone, exists) << id;
        EXPECT_EQ(!ParamDescName(id).isEmpty(), exists) << id;
        // An empty record is Type ptNone with an empty name, Group kNoGroup, Flags 0, Order 0 and
        // MaxVersion kNoMaxVersion. The kNoGroup value is what sorts these records to the end of
        // the list below.
        if (!exists) {
            EXPECT_EQ(desc.Group, kNoGroup) << id;
            EXPECT_EQ(desc.Flags, 0) << id;
            EXPECT_EQ(desc.Order, 0) << id;
            EXPECT_EQ(desc.MaxVersion, kNoMaxVersion) << id;
        }
    }
}

// The list holds 192 entries with distinct ids, so the gaps are listed as well. The first entry is
// id 1 because it sits in group 0 with the lowest order there, while id 0 is in group 6.
TEST(ParamDictionary, ListIsSortedByGroupThenOrder) {
    const TParamDescList list;
    ASSERT_EQ(list.Count(), 192);
    EXPECT_EQ(list.Items(0).Id, 1) << "group 0, order 10";
    std::set<int> ids;
    for (int i = 0; i < list.Count(); ++i) {
        ids.insert(list.Items(i).Id);
        // Each entry's type must agree with ParamDescType, so the list and single lookups cannot
        // disagree, for instance over the lighting switch.
        EXPECT_EQ(list.Items(i).Desc.Type, ParamDescType(list.Items(i).Id));
        if (i > 0) {
            const TParamDescRec& a = list.Items(i - 1).Desc;
            const TParamDescRec& b = list.Items(i).Desc;
            // Entries are sorted by group, then by order within a group. Equal orders are allowed,
            // so the relative place of entries with the same group and order is not pinned.
            EXPECT_TRUE(a.Group < b.Group || (a.Group == b.Group && a.Order <= b.Order)) << i;
        }
    }
    // With 192 entries and 192 distinct ids, no id is listed twice.
    EXPECT_EQ(ids.size(), 192u);
    // The password (group 255 too) sorts among the 33 missing ids at the end.
    for (int i = list.Count() - 34; i < list.Count(); ++i)
        EXPECT_EQ(list.Items(i).Desc.Group, kNoGroup) << i;
    // The entry just before the last 34 is in a real group, so exactly 34 entries carry kNoGroup:
    // the 33 gaps and the password.
    EXPECT_NE(list.Items(list.Count() - 35).Desc.Group, kNoGroup);
}

// With the lighting switch off, ids 123 to 125 look like gaps: no type, no flags, no wire type.
// Their neighbours 122 and 179 keep their types, and switching it back on restores the
// descriptors.
TEST(ParamDictionary, LightingSwitchHidesTheCabinetParameters) {
    AsunoModeGuard guard;
    SetAsunoMode(false);
    for (int id : {123, 124, 125}) {
        EXPECT_EQ(ParamDescType(id), ptNone) << id;
        EXPECT_EQ(ParamDesc(id).Flags, 0) << id;
        EXPECT_EQ(ParamWireType(id), ptNone) << id;
    }
    EXPECT_EQ(ParamDescType(122), ptDWord);
    EXPECT_EQ(ParamDescType(179), ptBoolean);
    // A list built while the switch is off must also carry ptNone for id 125.
    const TParamDescList list;
    for (const TParamDescObj& obj : list) {
        if (obj.Id == 125) {
            EXPECT_EQ(obj.Desc.Type, ptNone);
        }
    }
    SetAsunoMode(true);
    EXPECT_EQ(ParamDescType(125), ptByte);
    EXPECT_EQ(ParamDesc(124).Flags, 3);
}

// The password descriptor stays a string, but on the wire it is a four-byte number, most
// significant byte first. 3000000000 is 0xB2D05E00, above INT32_MAX, so the full unsigned range
// must survive the round trip.
TEST(ParamDictionary, PasswordTravelsAsA32BitNumber) {
    EXPECT_EQ(ParamDescType(piPassword), ptString) << "the descriptor keeps its type";
    EXPECT_EQ(ParamWireType(piPassword), ptDWord);
    TWireWriter writer;
    WriteParamValue(writer, piPassword, TParamValue::DWord(3000000000u));
    EXPECT_EQ(writer.Bytes(), (Bytes{0xB2, 0xD0, 0x5E, 0x00}));
    TWireReader reader(writer.Bytes());
    EXPECT_EQ(ReadParamValue(reader, piPassword), TParamValue::DWord(3000000000u));
    // Reading consumes exactly the four bytes written.
    EXPECT_EQ(reader.Remaining(), 0u);
}

// Each case writes a value of some kind, checks the bytes the parameter's wire type produces and
// reads them back. The result takes the wire type's kind, which may differ from what was written:
// Int64 0x1F90 for id 4 comes back as a DWord.
TEST(ParamDictionary, ValuesByWireType) {
    const struct {
        int id;
        // Dates go out as eight bytes of milliseconds since 1970-01-01, which is day 25569. So
        // 25570.0 is one day, 86400000 = 0x05265C00. For id 114 only the time of day goes out:
        // 45000.5 gives 43200000 ms = 0x02932E00, which reads back on day 25569 as 25569.5.
        TParamValue written;
        Bytes wire;
        TParamValue read;
    } cases[] = {
        {125, TParamValue::Int32(2), {0x02}, TParamValue::Byte(2)},
        {4, TParamValue::Int64(0x1F90), {0, 0, 0x1F, 0x90}, TParamValue::DWord(0x1F90)},
        {7, TParamValue::Int64(-1), Bytes(8, 0xFF), TParamValue::Int64(-1)},
        {1, TParamValue::String(QStringLiteral("Ж")), {0, 2, 0xD0, 0x96}, TParamValue::String(QStringLiteral("Ж"))},
        {0, TParamValue::DateTime(25570.0), {0, 0, 0, 0, 0x05, 0x26, 0x5C, 0x00}, TParamValue::DateTime(25570.0)},
        {114, TParamValue::DateTime(45000.5), {0, 0, 0, 0, 0x02, 0x93, 0x2E, 0x00}, TParamValue::DateTime(25569.5)},
        {9, TParamValue::Boolean(true), {0x01}, TParamValue::Boolean(true)},
        {9, TParamValue::Int32(0), {0x00}, TParamValue::Boolean(false)},
    };
    // Strings go out with a two-byte count, so Ж is 0, 2 followed by its two UTF-8 bytes. A
    // boolean parameter accepts Int32 0 and reads it back as Boolean(false).
    for (const auto& c : cases) {
        TWireWriter writer;
        WriteParamValue(writer, c.id, c.written);
        EXPECT_EQ(writer.Bytes(), c.wire) << c.id;
        TWireReader reader(c.wire);
        EXPECT_EQ(ReadParamValue(reader, c.id), c.read) << c.id;
    }
}

// A value the wire type cannot carry throws EVariantError. There is no number for a text
// parameter, no parsing of "80" into a number, no plain number taken as a date-time, and nothing
// at all for a gap id.
TEST(ParamDictionary, ValuesTheWireTypeCannotCarryAreRefused) {
    TWireWriter writer;
    EXPECT_THROW(WriteParamValue(writer, 1, TParamValue::Int32(5)), EVariantError) << "text parameter";
    EXPECT_THROW(WriteParamValue(writer, 4, TParamValue::String(QStringLiteral("80"))), EVariantError);
    EXPECT_THROW(WriteParamValue(writer, 0, TParamValue::Int64(5)), EVariantError) << "date-time parameter";
    EXPECT_THROW(WriteParamValue(writer, 27, TParamValue::Int64(5)), EVariantError) << "no such parameter";
    // None of the refused writes leaves bytes behind in the writer.
    EXPECT_TRUE(writer.Bytes().empty());
    TWireReader reader(Bytes{1, 2, 3});
    // Reading an id past the dictionary gives an empty result rather than throwing.
    EXPECT_FALSE(ReadParamValue(reader, 200));
}

// The group list is indexed by group number and its length must equal kParamGroupCount. The blank
// at the end of one name is part of the expected text.
TEST(ParamDictionary, GroupAndRegisterNames) {
    const QStringList groups{
        QStringLiteral("Интерфейсы GPRS и CSD"),
        QStringLiteral("Интерфейс COM1"),
        QStringLiteral("Интерфейс COM2"),
        QStringLiteral("Протокол «Orbeline»"),
        QStringLiteral("Протокол «MODBUS»"),
        QStringLiteral("Протокол «A1800»"),
        QStringLiteral("Дата и время"),
        QStringLiteral("Надёжность"),
        QStringLiteral("Передача событий по мере возникновения"),
        QStringLiteral("Автоматизированная система управления"),
        QStringLiteral("Параметры активного Ethernet"),
        QStringLiteral("Прозрачный канал"),
        QStringLiteral("Состояние канала GPRS1"),
        QStringLiteral("Состояние канала GPRS2"),
        QStringLiteral("Состояние канала GPRS3"),
        QStringLiteral("Режим тестирования "),
        QStringLiteral("Информация и статистика"),
    };
    EXPECT_EQ(ParamGroupNames(), groups);
    EXPECT_EQ(groups.size(), kParamGroupCount);
    const QStringList registers{
        QStringLiteral("Включение, выключение, перезапуск"),
        QStringLiteral("Установка и коррекция времени"),
        QStringLiteral("Связь и обмен данными"),
        QStringLiteral("Конфигурирование"),
        QStringLiteral("Телесигнализация и телеуправление"),
        QStringLiteral("Служебные события"),
    };
    // Register names are compared as a whole list, so their order is pinned too.
    EXPECT_EQ(EventRegisterNames(), registers);
}

// Codes 1 and 2 share a text. Codes 10, 126 and 255 fall back to the unknown-error text while 127
// has its own, so the range from 10 to 126 is sampled only at its ends.
TEST(CodeTexts, ControllerErrors) {
    const struct {
        uint8_t code;
        const char16_t* text;
    } cases[] = {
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
        {10, u"Неизвестная ошибка"},
        {126, u"Неизвестная ошибка"},
        {127, u"Мало памяти"},
        {255, u"Неизвестная ошибка"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TC65ErrorText(c.code), QString::fromUtf16(c.text)) << int(c.code);
}

// The event table is data: a copy of it here would only restate it. What
// can go wrong is a lost or doubled row, a code outside the controller's
// bands, or a text that takes a number without saying so.
TEST(CodeTexts, EventCodesKeepTheirBandsAndTexts) {
    // Every code without an entry comes back as this text.
    const QString unknownText = QStringLiteral("Неизвестный код события");
    const std::pair<int, int> bands[] = {{3001, 3099}, {4070, 4076}, {5001, 5073}};
    std::set<QString> texts;
    int known = 0;
    // Every code from -1 to 9999 is looked up, and a code without a text must also have no
    // argument kind.
    for (int code = -1; code <= 9999; ++code) {
        const QString text = EventCodeText(code);
        if (text == unknownText) {
            EXPECT_EQ(EventArgKind(code), eakNone) << code;
            continue;
        }
        ++known;
        // Known codes must lie in one of the three bands, though not every code inside a band is
        // known (3006 and 5023 are not).
        EXPECT_TRUE(std::any_of(std::begin(bands), std::end(bands), [code](const auto& band) {
            return code >= band.first && code <= band.second;
        })) << code;
        EXPECT_FALSE(text.trimmed().isEmpty()) << code;
        // insert() returns false in its second member when the text is already in the set, meaning
        // two codes share it.
        EXPECT_TRUE(texts.insert(text).second) << code << " repeats another code's text";
        // A text ending in a blank is followed by the event's number.
        if (text.endsWith(u' ')) {
            EXPECT_EQ(EventArgKind(code), eakNumber) << code;
        }
    }
    // There are 60 known codes in all, so a lost or doubled row changes this count.
    EXPECT_EQ(known, 60);

    // One code of each argument kind and the ends of the bands.
    const struct {
        int code;
        TEventArgKind kind;
        const char16_t* text;
    } cases[] = {
        {3001, eakNumber, u"Установка логической «1» на дискретном вводе"},
        {3021, eakNumber, u"Включен по команде контактор "},
        {3099, eakNone, u"Ошибка инициализации GPIO"},
        {4070, eakDateTime, u"Сеанс корректировки времени от ИТВ – не требуется"},
        {4076, eakNone, u"Установить время на ИТВ не удалось"},
        {5001, eakPortModes, u"Включение устройства"},
        {5002, eakReason, u"Выключение устройства"},
        {5004, eakParamName, u"Изменение конфигурации"},
        {5073, eakNone, u"Ошибка при переключении SIM-карты"},
    };
    // The cases cover each argument kind once, plus the first and last code of each band.
    for (const auto& c : cases) {
        EXPECT_EQ(EventCodeText(c.code), QString::fromUtf16(c.text)) << c.code;
        EXPECT_EQ(EventArgKind(c.code), c.kind) << c.code;
    }
    for (int unknown : {0, 3000, 3006, 5023, 5074, -1})
        EXPECT_EQ(EventCodeText(unknown), unknownText) << unknown;
}

// EventArgText formats the argument by its code's kind. Numbers print in decimal. Date-times are
// milliseconds since 1970-01-01 in the program's format, so one day plus 3723000 ms gives
// 02.01.1970 01:02:03. Port modes print as a COM1/COM2 pair and parameter ids as their names.
TEST(CodeTexts, EventArgumentsByKind) {
    const struct {
        int code;
        int64_t arg;
        const char16_t* text;
    } cases[] = {
        {3021, 2, u"2"},
        {5018, -5, u"-5"},
        {5006, 86400000 + 3723000, u"02.01.1970 01:02:03"},
        {5001, 0x21, u"COM1: Конфигуратор; COM2: Orbeline"},
        {5001, 0xFF, u"COM1: Неизвестно; COM2: Неизвестно"},
        {5004, 35, u"Версия Userware"},
        {5004, 192, u""},
        {5004, -1, u""},
        {5002, 0, u""},
        {5002, 1, u"По внешней команде"},
        {5003, 2, u"GPRS: истекли попытки подключения"},
        {5070, 3, u"GPRS: неизвестная ошибка"},
        {5071, 0x104, u"4"},
        {3020, 7, u""},
        {9999, 7, u""},
    };
    // Parameter ids 192 and -1 lie outside the dictionary and give the empty text, as do reason 0,
    // code 3020 and the unknown code 9999. For 5071 the argument 0x104 prints as just 4.
    for (const auto& c : cases)
        EXPECT_EQ(EventArgText(c.code, c.arg), QString::fromUtf16(c.text)) << c.code << " " << c.arg;
    EXPECT_EQ(PortModesText(0x00), QStringLiteral("COM1: По умолчанию; COM2: По умолчанию"));
}

// Bit i of the mask stands for number i+1, so 5 (bits 0 and 2) gives "1;3". Only the first count
// bits are listed. A count of zero or below gives the empty list, and a count above 32 acts as 32.
TEST(MaskAndList, Conversions) {
    const struct {
        uint32_t mask;
        int count;
        const char* list;
    } toList[] = {
        {5, 8, "1;3"},
        {0, 8, ""},
        {0xFF, 3, "1;2;3"},
        {5, 0, ""},
        {5, -4, ""},
        {0x80000001u, 32, "1;32"},
        {0x80000001u, 1000, "1;32"},
    };
    for (const auto& c : toList)
        EXPECT_EQ(MaskToNumberList(c.mask, c.count), QString::fromLatin1(c.list)) << c.mask << " " << c.count;

    // Parsing skips empty items and non-numbers, and drops numbers outside 1 to count and any
    // above 32. So "0;-1;8" with count 8 sets only bit 7 (0x80), and "4" with count 3 gives 0.
    const struct {
        const char* list;
        int count;
        uint32_t mask;
    } toMask[] = {
        {"1;3;9;x", 8, 5},
        {"", 8, 0},
        {";;2;", 8, 2},
        {"0;-1;8", 8, 0x80},
        {"32;33;1", 32, 0x80000001u},
        {"32;33;64", 1000, 0x80000000u},
        {"4", 3, 0},
    };
    for (const auto& c : toMask)
        EXPECT_EQ(NumberListToMask(QString::fromLatin1(c.list), c.count), c.mask) << c.list << " " << c.count;
}

}  // namespace
