/*
 * Runs ValidateParamValue through each of its rules, at each bound and one step past it, and
 * checks the message it leaves in ValidationError. That message is shared state: a pass leaves it
 * as it was and a refusal replaces it, so each case first plants a stale text. Serial strings on
 * id 70 get one message per missing or bad field. Rates below 2400 go through a question callback
 * set with SetLowRateQuestion, which is process-wide. A value of the wrong kind for a rule throws
 * EVariantError instead of being refused.
 */
#include "validate/ParamValidator.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Builders for the three value kinds the rules read: Int32 for ranges, addresses and masks, Int64
// for durations and offsets, String for lists and setting strings.
TParamValue Int(int32_t value) { return TParamValue::Int32(value); }
TParamValue Long(int64_t value) { return TParamValue::Int64(value); }
TParamValue Text(const char* value) { return TParamValue::String(U(value)); }

// %1 and %2 take the bound texts; duration bounds are already written in units such as 1 мин.
const char* const kInterval = "Значение должно находиться в интервале от %1 до %2.";

struct TRuleCase {
    uint8_t id;
    TParamValue value;
    bool accepted;
    QString message;  // checked only when refused
};

// For example, Interval("10", "240") is the message for id 17, whose accepted values run from 10
// to 240 inclusive.
QString Interval(const char* min, const char* max) { return U(kInterval).arg(U(min), U(max)); }
QString AtLeast(const char* min) { return U("Значение должно быть не меньше %1.").arg(U(min)); }

// Duration bounds are milliseconds, and the messages show them in units: 172800000 ms is 2 сут and
// passes, 172800001 fails, and 59999 ms is just under 1 мин.
std::vector<TRuleCase> Cases() {
    // Address rule for ids such as 10 and 83: each of the four hex digits must be nonzero. 0x1357
    // and 0xFFFF pass, while 0x0FFF, 0xF0FF, 0x1307 and 0 fail. Values outside 0..0xFFFF, -1
    // included, get the FFFF message. Id 72 accepts 0.
    const QString zeros = U("Адрес не должен содержать нули.");
    const QString ffff = U("Адрес не должен превышать FFFF.");
    // A dotted address needs exactly four parts, each a number from 0 to 255; -1 and x fail as
    // octets. Ids 143 and 146 treat the empty text as a wrong part count, while 141 accepts it.
    const QString octets = U("IP-адрес должен состоять из 4-х октетов, разделённых точками.");
    const QString octet = U("Значение октета IP-адреса должно быть в пределах 0–255.");
    // Event codes are separated by semicolons and must fit in Int32: a trailing semicolon and the
    // empty list pass, but 2147483648 or a comma fails.
    const QString events = U("События задаются их кодами и перечисляются через точку с запятой.");
    // Each phone item is digits after optional leading plus signs, so ++7 passes, while a space or
    // a plus after a digit fails.
    const QString phones =
        U("Номера телефонов представляют собой последовательность цифр, возможно, "
          "предваряемую знаком \"+\", и перечисляются через точку с запятой.");
    // Time servers need at least three entries, with protocol names matched regardless of case. In
    // GPRS strings, names and the gprs value are also case-insensitive; both access_point and
    // bearer_type are required, and unknown names are refused. Ids 0, 200 and 255 have no rule, so
    // any value passes, even a negative Int32 or null.
    std::vector<TRuleCase> cases = {
        // integer ranges, at and beyond each bound
        {4, Int(0), true, {}},
        {4, Int(65535), true, {}},
        {4, Int(65536), false, Interval("0", "65535")},
        {98, Int(-1), false, Interval("0", "65535")},
        {142, Int(65536), false, Interval("0", "65535")},
        {15, Int(15), true, {}},
        {15, Int(16), false, Interval("0", "15")},
        {17, Int(9), false, Interval("10", "240")},
        {17, Int(10), true, {}},
        {17, Int(240), true, {}},
        {17, Int(241), false, Interval("10", "240")},
        {31, Int(2147483647), true, {}},
        {31, Int(-1), false, Interval("0", "2147483647")},
        {74, Int(22), true, {}},
        {84, Int(23), false, Interval("0", "22")},
        {97, Int(255), true, {}},
        {100, Int(256), false, Interval("0", "255")},
        {106, Int(20), true, {}},
        {106, Int(21), false, Interval("0", "20")},
        {109, Int(15), false, Interval("16", "4096")},
        {109, Int(4096), true, {}},
        {113, Int(28), true, {}},
        {113, Int(29), false, Interval("0", "28")},
        {145, Int(32), true, {}},
        {145, Int(33), false, Interval("0", "32")},
        {189, Int(60), true, {}},
        {189, Int(61), false, Interval("0", "60")},
        {190, Int(255), false, Interval("256", "32768")},
        {191, Int(32768), true, {}},
        {191, Int(32769), false, Interval("256", "32768")},
        // durations
        {6, Long(59999), false, Interval("1 мин", "2 сут")},
        {6, Long(172800000), true, {}},
        {6, Long(172800001), false, Interval("1 мин", "2 сут")},
        {7, Long(-1), false, AtLeast("0 мс")},
        {7, Long(315360000000LL), true, {}},
        {8, Long(46800000), true, {}},
        {8, Long(-46800000), true, {}},
        {8, Long(46800001), false, Interval("-13 ч", "13 ч")},
        {12, Long(59999), false, AtLeast("1 мин")},
        {118, Long(60000), true, {}},
        {13, Long(29999), false, AtLeast("30 с")},
        {14, Long(4999), false, Interval("5 с", "15 с")},
        {14, Long(5000), true, {}},
        {14, Long(15000), true, {}},
        {14, Long(15001), false, Interval("5 с", "15 с")},
        {21, Long(3600001), false, Interval("1 мин", "1 ч")},
        {22, Long(99), false, AtLeast("100 мс")},
        {107, Long(100), true, {}},
        {23, Long(49), false, AtLeast("50 мс")},
        {108, Long(50), true, {}},
        {24, Long(3600000), true, {}},
        {149, Long(-1), false, Interval("0 мс", "1 ч")},
        {26, Long(1800001), false, Interval("0 мс", "30 мин")},
        {91, Long(1382400000), true, {}},
        {91, Long(1382400001), false, Interval("0 мс", "16 сут")},
        {103, Long(4999), false, Interval("5 с", "2 сут")},
        {114, Long(86399999), true, {}},
        {115, Long(86400000), false, Interval("0 мс", "23 ч 59 мин 59 с 999 мс")},
        // addresses
        {10, Int(0xFFFF), true, {}},
        {10, Int(0x1357), true, {}},
        {10, Int(0x10000), false, ffff},
        {10, Int(-1), false, ffff},
        {10, Int(0x0FFF), false, zeros},
        {10, Int(0xF0FF), false, zeros},
        {10, Int(0x1307), false, zeros},
        {10, Int(0), false, zeros},
        {72, Int(0), true, {}},
        {96, Int(0x1111), true, {}},
        {83, Int(0x1110), false, zeros},
        // register mask
        {90, Int(63), true, {}},
        {90, Int(64), false, U("Регистраторы задаются номерами с 1 по 6.")},
        {90, Int(-1), false, U("Регистраторы задаются номерами с 1 по 6.")},
        // lists
        {92, Text("3001;5001;"), true, {}},
        {92, Text(""), true, {}},
        {92, Text("2147483647"), true, {}},
        {92, Text("2147483648"), false, events},
        {92, Text("3001;x"), false, events},
        {92, Text("3001,5001"), false, events},
        {94, Text("+123;456"), true, {}},
        {94, Text("++7"), true, {}},
        {94, Text(""), true, {}},
        {94, Text("+7 999"), false, phones},
        {94, Text("7+7"), false, phones},
        // addresses of the network
        {143, Text("192.168.0.1"), true, {}},
        {146, Text("255.255.255.255"), true, {}},
        {143, Text("192.168.0"), false, octets},
        {143, Text("1.2.3.4.5"), false, octets},
        {143, Text("192.168.0.256"), false, octet},
        {146, Text("192.168.-1.1"), false, octet},
        {146, Text("192.168.x.1"), false, octet},
        {143, Text(""), false, octets},
        {141, Text(""), true, {}},
        {141, Text("10.0.0.1"), true, {}},
        {141, Text("10.0.0"), false, octets},
        // time servers
        {5, Text("sntp:a;time-tcp:b;time-udp:c"), true, {}},
        {5, Text("SNTP:a;sntp:b;sntp:c"), true, {}},
        {5, Text("sntp:a;sntp:b"), false, U("Должно быть указано не менее трёх серверов точного времени.")},
        {5, Text("sntp:a;time-tcp:b;udp:c"), false, U("Неизвестный протокол (udp).")},
        {5, Text("sntp:a;time-tcp:b;c"), false, U("Неверная запись параметра (c).")},
        // GPRS strings
        {1, Text("bearer_type=gprs;access_point=x"), true, {}},
        {117, Text("BEARER_TYPE=GPRS;ACCESS_POINT=x"), true, {}},
        {1, Text("bearer_type=gprs;access_point=x;dns=1.1.1.1;timeout=30;reverse_dns_lookup=on"), true, {}},
        {1, Text("bearer_type=gprs"), false, U("Не задана точка доступа (access_point).")},
        {1, Text("access_point=x"), false, U("Не задан тип связи (bearer_type).")},
        {1, Text("bearer_type=csd;access_point=x"), false, U("Тип связи (bearer_type) должен быть равен gprs.")},
        {1, Text("apn=x"), false, U("Недопустимое имя параметра (apn).")},
        {1, Text("bearer_type"), false, U("Неверная запись параметра (bearer_type).")},
        // ids without a rule, and ids beyond the dictionary
        {0, Text("anything"), true, {}},
        {200, Int(-5), true, {}},
        {255, TParamValue::Null(), true, {}},
    };
    return cases;
}

TEST(ParamValidator, EveryRuleAtAndBeyondItsBounds) {
    for (const TRuleCase& c : Cases()) {
        SetValidationError(U("stale"));
        const bool accepted = ValidateParamValue(c.id, c.value);
        EXPECT_EQ(accepted, c.accepted) << "id " << int(c.id) << " ";
        // For an accepted case, the expected message is the planted stale text itself, which shows
        // that a pass wrote nothing.
        const QString expected = c.accepted ? U("stale") : c.message;  // a pass leaves the text
        EXPECT_EQ(ValidationError(), expected) << "id " << int(c.id);
    }
}

struct TSerialCase {
    const char* text;
    const char* message;  // nullptr: accepted
};

// A truncated string fails on the first field it lacks, checked in this order: rate, bits per
// char, stop bits, parity, autocts. An empty string therefore fails on the rate. An unknown name
// such as speed is reported before any missing field. Only 7 or 8 bits, 1 stop bit, odd, even or
// none parity and autocts=off pass, and 7N1 is refused as a combination. blocking and autorts are
// optional but must be on or off.
TEST(ParamValidator, SerialStrings) {
    const char* base = "baudrate=9600;bitsperchar=8;stopbits=1;parity=none;autocts=off;autorts=off";
    const std::vector<TSerialCase> cases = {
        {base, nullptr},
        {"baudrate=9600;bitsperchar=7;stopbits=1;parity=even;autocts=off", nullptr},
        {"baudrate=9600;bitsperchar=8;stopbits=1;parity=none;autocts=off;blocking=on;autorts=on", nullptr},
        {"baudrate=9600;bitsperchar=8;stopbits=1;parity=none", "Не задан тип контроля линии CTS (autocts)."},
        {"baudrate=9600;bitsperchar=8;stopbits=1;parity=none;autocts=on",
         "Контроль линии CTS (autocts) должен быть отключён (off)."},
        {"baudrate=9600;bitsperchar=7;stopbits=1;parity=none;autocts=off", "Протокол 7N1 не поддерживается."},
        {"", "Не задана скорость обмена данными."},
        {"baudrate=9601", "Недопустимое значение скорости обмена данными."},
        {"baudrate=9600", "Не задано количество битов на символ."},
        {"baudrate=9600;bitsperchar=9", "Недопустимое значение количества битов на символ (разрешено: 7, 8)."},
        {"baudrate=9600;bitsperchar=8", "Не задано количество стоповых битов."},
        {"baudrate=9600;bitsperchar=8;stopbits=2", "Недопустимое значение количества стоповых битов (разрешено: 1)."},
        {"baudrate=9600;bitsperchar=8;stopbits=1", "Не задан тип контроля ошибок."},
        {"baudrate=9600;bitsperchar=8;stopbits=1;parity=mark",
         "Недопустимое значение типа контроля ошибок (разрешено: odd, even, none)."},
        {"baudrate=9600;bitsperchar=8;stopbits=1;parity=odd;blocking=yes;autocts=off",
         "Блокировка порта (blocking) может быть только разрешена (on) или запрещена (off)."},
        {"baudrate=9600;bitsperchar=8;stopbits=1;parity=odd;autocts=off;autorts=1",
         "Контроль линии RTS (autorts) может быть только разрешён (on) или запрещён (off)."},
        {"baudrate=9600;speed=1", "Недопустимое имя параметра (speed)."},
    };
    for (const TSerialCase& c : cases) {
        const bool accepted = ValidateParamValue(70, Text(c.text));
        EXPECT_EQ(accepted, c.message == nullptr) << c.text;
        if (c.message) {
            EXPECT_EQ(ValidationError(), U(c.message)) << c.text;
        }
    }
}

// A rate under 2400 triggers the question. Answering No refuses the value yet empties the error
// text, so the caller has nothing to show. Answering Yes accepts it. A rate of exactly 2400 asks
// nothing, which is why the two calls below count one question.
TEST(ParamValidator, LowRateAsksAndADeclineLeavesNoText) {
    const char* slow = "baudrate=1200;bitsperchar=8;stopbits=1;parity=none;autocts=off";
    QString asked;
    SetLowRateQuestion([&](const QString& text) {
        asked = text;
        return false;
    });
    SetValidationError(U("stale"));
    EXPECT_FALSE(ValidateParamValue(80, Text(slow)));
    EXPECT_TRUE(ValidationError().isEmpty());
    EXPECT_TRUE(
        asked.startsWith(U("Стабильная работа порта контроллера на скорости ниже 2400 бод не гарантируется.\r")));

    int questions = 0;
    SetLowRateQuestion([&](const QString&) {
        ++questions;
        return true;
    });
    EXPECT_TRUE(ValidateParamValue(80, Text(slow)));
    EXPECT_TRUE(ValidateParamValue(81, Text("baudrate=2400;bitsperchar=8;stopbits=1;parity=none;autocts=off")));
    EXPECT_EQ(questions, 1);
    // The callback is process-wide, so it is cleared here: the lambdas capture this test's locals
    // by reference and must not outlive them.
    SetLowRateQuestion({});
}

// Each rule reads the value as its own kind, so a string given to a duration or range rule, or an
// integer given to the GPRS rule, throws. A null duration reads as 0 ms and is refused under id
// 14's 5 с minimum.
TEST(ParamValidator, ValueOfTheWrongKindRaises) {
    EXPECT_THROW(ValidateParamValue(14, Text("5 с")), EVariantError);
    EXPECT_THROW(ValidateParamValue(17, Text("12")), EVariantError);
    EXPECT_THROW(ValidateParamValue(1, Int(1)), EVariantError);
    // a null duration counts as zero
    EXPECT_FALSE(ValidateParamValue(14, TParamValue::Null()));
}

}  // namespace
