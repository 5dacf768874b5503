/*
 * Checks controller parameter values by id against one table of rules built on first use, each
 * rule naming a kind of check and, for ranges, its bounds. ValidateParamValue picks the rule and
 * converts the value, raising EVariantError for the wrong kind, then calls a check that either
 * passes or records its reason through Fail. The reason lives in one file-wide text that only
 * failures write, so it is meaningful only right after a false result. The serial check may also
 * consult an installed question for rates below 2400 and clears the reason when the operator
 * refuses.
 */
#include "validate/ParamValidator.h"

#include "text/ConnParams.h"
#include "text/ConnectionText.h"
#include "text/DurationText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <map>

namespace {

// Written by every failure and by AskLowRate's refusal; passing checks leave it as it was.
QString g_validationError;
TLowRateQuestion g_lowRateQuestion;

// Returns false so a check can record its reason and fail in one statement.
bool Fail(const QString& text) {
    g_validationError = text;
    return false;
}

// The integer checks take whole numbers only, the text checks texts only.
int64_t VarToInteger(const TParamValue& value) {
    if (!value.IsInteger())
        throw EVariantError("Not an integer value");
    return value.IntegerValue();
}

QString VarToText(const TParamValue& value) {
    if (value.GetKind() != TParamValue::Kind::String)
        throw EVariantError("Not a text value");
    return value.Text();
}

// The pattern is compiled on every call, and a match anywhere counts, so callers anchor their
// patterns with ^ and $.
bool Matches(const QString& pattern, const QString& text) { return QRegularExpression(pattern).match(text).hasMatch(); }

// Values of a connection string ("name=value;...") by name; a repeated name
// keeps the last value. False with the error set for a malformed pair or a
// name outside the allowed set.
bool ParseConnection(const QString& text, const QSet<QString>& allowed, std::map<QString, QString>& values) {
    QString error;
    const auto params = TJConnParams::Parse(text, u'=', &error);
    if (!params)
        return Fail(error);
    // Checking stops at the first name outside the set; pairs before it are already in the map.
    for (const TJConnParam& param : *params) {
        if (!allowed.contains(param.Name))
            return Fail(QStringLiteral("Недопустимое имя параметра (%1).").arg(param.Name));
        values[param.Name] = param.Value;
    }
    return true;
}

QString ValueOf(const std::map<QString, QString>& values, const char* name) {
    const auto found = values.find(QString::fromLatin1(name));
    // A missing name gives an empty text, so it is treated exactly like a name given with an empty
    // value.
    return found == values.end() ? QString() : found->second;
}

// One required field of a serial string: empty gives `missing`, a value
// outside `pattern` gives `invalid`.
bool CheckRequired(const QString& value, const QString& pattern, const QString& missing, const QString& invalid) {
    if (value.isEmpty())
        return Fail(missing);
    if (!Matches(pattern, value))
        return Fail(invalid);
    return true;
}

bool CheckOnOff(const QString& value, const QString& message) {
    // An absent value passes; only a present value other than "on" or "off" fails.
    if (!value.isEmpty() && value != u"on" && value != u"off")
        return Fail(message);
    return true;
}

bool AskLowRate() {
    if (g_lowRateQuestion && g_lowRateQuestion(LowRateQuestionText()))
        return true;
    // A refusal leaves the error text empty, so the serial check fails without a shown reason.
    g_validationError.clear();
    return false;
}

bool CheckSerialValues(const std::map<QString, QString>& values) {
    const QString rate = ValueOf(values, "baudrate");
    // The rate must first match the allowed list, so toInt below only ever sees one of those
    // values.
    if (!CheckRequired(rate, QStringLiteral("^(%1)$").arg(kSerialRates),
                       QStringLiteral("Не задана скорость обмена данными."),
                       QStringLiteral("Недопустимое значение скорости обмена данными.")))
        return false;
    // Example: "baudrate=1200" is valid but below 2400, so the question decides whether checking
    // continues.
    if (rate.toInt() < 2400 && !AskLowRate())
        return false;
    const QString bits = ValueOf(values, "bitsperchar");
    const QString stop = ValueOf(values, "stopbits");
    const QString parity = ValueOf(values, "parity");
    // All three framing fields are checked before the 7N1 combination, so that test sees valid
    // values only.
    if (!CheckRequired(bits, QStringLiteral("^(7|8)$"), QStringLiteral("Не задано количество битов на символ."),
                       QStringLiteral("Недопустимое значение количества битов на символ (разрешено: 7, 8).")) ||
        !CheckRequired(stop, QStringLiteral("^1$"), QStringLiteral("Не задано количество стоповых битов."),
                       QStringLiteral("Недопустимое значение количества стоповых битов (разрешено: 1).")) ||
        !CheckRequired(parity, QStringLiteral("^(odd|even|none)$"), QStringLiteral("Не задан тип контроля ошибок."),
                       QStringLiteral("Недопустимое значение типа контроля ошибок (разрешено: odd, even, none).")))
        return false;
    if (bits == u"7" && parity == u"none" && stop == u"1")
        return Fail(QStringLiteral("Протокол 7N1 не поддерживается."));
    if (!CheckOnOff(
            ValueOf(values, "blocking"),
            QStringLiteral("Блокировка порта (blocking) может быть только разрешена (on) или запрещена (off).")))
        return false;
    // Unlike blocking and autorts, autocts must be present and must be "off".
    if (!CheckRequired(ValueOf(values, "autocts"), QStringLiteral("^off$"),
                       QStringLiteral("Не задан тип контроля линии CTS (autocts)."),
                       QStringLiteral("Контроль линии CTS (autocts) должен быть отключён (off).")))
        return false;
    return CheckOnOff(
        ValueOf(values, "autorts"),
        QStringLiteral("Контроль линии RTS (autorts) может быть только разрешён (on) или запрещён (off)."));
}

// A ";"-separated list whose every non-empty fragment must pass `accept`.
template <typename Accept>
bool CheckList(const QString& text, const QString& message, Accept accept) {
    // Empty fragments are skipped, so an empty text or "1;;2;" passes whenever the remaining
    // fragments do.
    for (const QString& fragment : text.split(u';', Qt::SkipEmptyParts))
        if (!accept(fragment))
            return Fail(message);
    return true;
}

// Each kind selects one of the checks in ValidateParamValue's switch.
enum TRuleKind {
    rkInt,
    rkDuration,
    rkAddress,
    rkAddressOrZero,
    rkGprs,
    rkTimeServers,
    rkSerial,
    rkRegisterMask,
    rkEventCodes,
    rkPhones,
    rkIpOrEmpty,
    rkIp
};

struct TRule {
    TRuleKind Kind;
    // For rkRegisterMask Min holds the number of registers, and Max is unused.
    int64_t Min = 0;
    int64_t Max = 0;
};

const std::map<uint8_t, TRule>& Rules() {
    // The lambda runs once, at the first call, and later calls return the same map.
    static const std::map<uint8_t, TRule> rules = [] {
        std::map<uint8_t, TRule> r;
        // A later add for the same id would replace the earlier rule.
        auto add = [&r](std::initializer_list<uint8_t> ids, TRule rule) {
            for (uint8_t id : ids)
                r[id] = rule;
        };
        add({1, 117}, {rkGprs});
        add({4, 142, 144, 98, 101, 102}, {rkInt, 0, 65535});
        add({5}, {rkTimeServers});
        add({6}, {rkDuration, 60000, 172800000});
        // kNoUpperBound leaves the range open above; CheckDurationRange then names only the
        // minimum.
        add({7}, {rkDuration, 0, kNoUpperBound});
        // Negative durations are allowed here, which is why the range text uses the signed
        // formatting.
        add({8}, {rkDuration, -46800000, 46800000});
        add({10}, {rkAddress});
        add({12, 118, 148}, {rkDuration, 60000, kNoUpperBound});
        add({13}, {rkDuration, 30000, kNoUpperBound});
        add({14}, {rkDuration, 5000, 15000});
        add({15}, {rkInt, 0, 15});
        add({17}, {rkInt, 10, 240});
        add({21}, {rkDuration, 60000, 3600000});
        add({22, 107}, {rkDuration, 100, kNoUpperBound});
        add({23, 108}, {rkDuration, 50, kNoUpperBound});
        add({24, 149}, {rkDuration, 0, 3600000});
        add({26}, {rkDuration, 0, 1800000});
        add({31}, {rkInt, 0, 2147483647});
        add({70, 71, 80, 81}, {rkSerial});
        add({72, 73, 82, 83, 95, 96}, {rkAddressOrZero});
        add({74, 84}, {rkInt, 0, 22});
        add({90}, {rkRegisterMask, 6});
        add({91}, {rkDuration, 0, 1382400000});
        add({92}, {rkEventCodes});
        add({94}, {rkPhones});
        add({97, 100}, {rkInt, 0, 255});
        add({103}, {rkDuration, 5000, 172800000});
        add({106}, {rkInt, 0, 20});
        add({109}, {rkInt, 16, 4096});
        add({113}, {rkInt, 0, 28});
        add({114, 115}, {rkDuration, 0, 86399999});
        add({141}, {rkIpOrEmpty});
        add({143, 146}, {rkIp});
        add({145}, {rkInt, 0, 32});
        add({189}, {rkInt, 0, 60});
        add({190, 191}, {rkInt, 256, 32768});
        return r;
    }();
    return rules;
}

}  // namespace

// Returns the reason of the latest failure; a later successful check does not clear it.
QString ValidationError() { return g_validationError; }
void SetValidationError(const QString& text) { g_validationError = text; }
void SetLowRateQuestion(TLowRateQuestion question) { g_lowRateQuestion = std::move(question); }

QString LowRateQuestionText() {
    return QStringLiteral(
        "Стабильная работа порта контроллера на скорости ниже 2400 бод не гарантируется.\r"
        "Нажатие «ОК» означает согласие с данным предупреждением и разрешение на принятие изменений.");
}

bool CheckIntRange(int64_t value, int64_t min, int64_t max) {
    // Both bounds are inclusive.
    if (value >= min && value <= max)
        return true;
    return Fail(QStringLiteral("Значение должно находиться в интервале от %1 до %2.").arg(min).arg(max));
}

bool CheckDurationRange(int64_t value, int64_t min, int64_t max) {
    if (value >= min && value <= max)
        return true;
    if (max == kNoUpperBound)
        return Fail(QStringLiteral("Значение должно быть не меньше %1.").arg(SignedDurationToStr(min)));
    return Fail(QStringLiteral("Значение должно находиться в интервале от %1 до %2.")
                    .arg(SignedDurationToStr(min), SignedDurationToStr(max)));
}

bool CheckDeviceAddress(int64_t value) {
    if (value < 0 || value > 0xFFFF)
        return Fail(QStringLiteral("Адрес не должен превышать FFFF."));
    // Each of the four hex digits must be 1–F: 0x1234 passes, 0x1204 fails, and 0x0123 fails on
    // its leading zero digit.
    for (int digit = 0; digit < 4; ++digit)
        if (((value >> (4 * digit)) & 0xF) == 0)
            return Fail(QStringLiteral("Адрес не должен содержать нули."));
    return true;
}

// Zero is accepted as such, but any other value must be a full four-digit address.
bool CheckDeviceAddressOrZero(int64_t value) { return value == 0 || CheckDeviceAddress(value); }

bool CheckGprsConnection(const QString& text) {
    static const QSet<QString> names = {"bearer_type", "access_point", "username",          "password",
                                        "dns",         "timeout",      "reverse_dns_lookup"};
    std::map<QString, QString> values;
    if (!ParseConnection(text, names, values))
        return false;
    // Checks run in the order bearer presence, bearer value, access point; the first failure gives
    // the message.
    const QString bearer = ValueOf(values, "bearer_type");
    if (bearer.isEmpty())
        return Fail(QStringLiteral("Не задан тип связи (bearer_type)."));
    if (bearer != u"gprs")
        return Fail(QStringLiteral("Тип связи (bearer_type) должен быть равен gprs."));
    if (ValueOf(values, "access_point").isEmpty())
        return Fail(QStringLiteral("Не задана точка доступа (access_point)."));
    return true;
}

bool CheckSerialConnection(const QString& text) {
    static const QSet<QString> names = {"baudrate", "bitsperchar", "stopbits", "parity",
                                        "blocking", "autocts",     "autorts"};
    std::map<QString, QString> values;
    return ParseConnection(text, names, values) && CheckSerialValues(values);
}

bool CheckTimeServerList(const QString& text) {
    QString error;
    // Entries are name:value pairs whose names are the protocols; the value is not checked.
    const auto params = TJConnParams::Parse(text, u':', &error);
    if (!params)
        return Fail(error);
    // The count is checked before any protocol name, so two entries fail on the count even if a
    // name is unknown.
    if (params->Count() < 3)
        return Fail(QStringLiteral("Должно быть указано не менее трёх серверов точного времени."));
    for (const TJConnParam& entry : *params)
        if (!Matches(QStringLiteral("^(sntp|time-tcp|time-udp)$"), entry.Name))
            return Fail(QStringLiteral("Неизвестный протокол (%1).").arg(entry.Name));
    return true;
}

bool CheckRegisterMask(int64_t mask, int count) {
    // Example: with count 6 the mask must lie in 0–63, one bit per register.
    if (mask >= 0 && mask < (int64_t{1} << count))
        return true;
    return Fail(QStringLiteral("Регистраторы задаются номерами с %1 по %2.").arg(1).arg(count));
}

bool CheckEventCodeList(const QString& text) {
    return CheckList(text, QStringLiteral("События задаются их кодами и перечисляются через точку с запятой."),
                     [](const QString& fragment) {
                         bool ok = false;
                         const qulonglong code = fragment.toULongLong(&ok);
                         // The pattern restricts fragments to plain digits; ok rejects numbers too
                         // large for the conversion, and the bound caps codes at 2147483647.
                         return Matches(QStringLiteral("^\\d+$"), fragment) && ok && code <= 2147483647ULL;
                     });
}

bool CheckPhoneList(const QString& text) {
    return CheckList(text,
                     QStringLiteral("Номера телефонов представляют собой последовательность цифр, "
                                    "возможно, предваряемую знаком \"+\", и перечисляются через точку с запятой."),
                     [](const QString& fragment) { return Matches(QStringLiteral("^\\+*\\d+$"), fragment); });
}

bool CheckIpAddress(const QString& text) {
    const QStringList octets = text.split(u'.');
    // An empty text splits into one part and fails here.
    if (octets.size() != 4)
        return Fail(QStringLiteral("IP-адрес должен состоять из 4-х октетов, разделённых точками."));
    for (const QString& octet : octets) {
        bool ok = false;
        const int value = octet.toInt(&ok);
        if (!ok || !Matches(QStringLiteral("^\\d{1,3}$"), octet) || value > 255)
            return Fail(QStringLiteral("Значение октета IP-адреса должно быть в пределах 0–255."));
    }
    return true;
}

bool ValidateParamValue(uint8_t id, const TParamValue& value) {
    const auto found = Rules().find(id);
    // An id with no rule passes without touching the error text.
    if (found == Rules().end())
        return true;
    const TRule& rule = found->second;
    switch (rule.Kind) {
    case rkInt: return CheckIntRange(VarToInteger(value), rule.Min, rule.Max);
    case rkDuration: return CheckDurationRange(VarToInt64(value), rule.Min, rule.Max);
    case rkAddress: return CheckDeviceAddress(VarToInteger(value));
    case rkAddressOrZero: return CheckDeviceAddressOrZero(VarToInteger(value));
    case rkGprs: return CheckGprsConnection(VarToText(value));
    case rkTimeServers: return CheckTimeServerList(VarToText(value));
    case rkSerial: return CheckSerialConnection(VarToText(value));
    // The rule's Min is passed as the register count.
    case rkRegisterMask: return CheckRegisterMask(VarToInteger(value), static_cast<int>(rule.Min));
    case rkEventCodes: return CheckEventCodeList(VarToText(value));
    case rkPhones: return CheckPhoneList(VarToText(value));
    // An empty text passes; anything else must be a full IPv4 address.
    case rkIpOrEmpty: return VarToText(value).isEmpty() || CheckIpAddress(VarToText(value));
    case rkIp: return CheckIpAddress(VarToText(value));
    }
    // Reached only for a kind outside the enum; such a value passes.
    return true;
}
