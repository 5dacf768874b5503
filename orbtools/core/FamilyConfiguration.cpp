/*
 * Reads and writes the family's settings in the registry store under the local-machine root. Each
 * function builds its key path from the family key and uses a fresh TRegistryStore per call, so
 * nothing is cached between calls. TStatusTexts is the exception: its constructor loads the
 * built-in bit texts and then the store's overrides once, and Lines later only reads them. A bit
 * without a text is rendered by FormatStatusNumber, which parses at most one integer directive
 * with ReadDirective and prints it with FillDirective. TBLDMaket hands out request numbers under
 * its mutex, so one instance can be shared between threads.
 */
#include "core/FamilyConfiguration.h"

#include "IniFile.h"
#include "RegistryStore.h"

#include <algorithm>
#include <random>

namespace orb {

namespace {

// Every read and write in this file uses this root.
constexpr auto kMachine = TRegistryRoot::LocalMachine;

// With no argument this gives the family key itself; otherwise it gives the key and the subpath
// joined by a backslash, so "Config" gives kFamilyKey followed by \Config.
QString FamilyPath(const char* below = nullptr) {
    const QString family = QString::fromUtf8(kFamilyKey);
    return below ? family + u'\\' + QString::fromUtf8(below) : family;
}

QString PortsPath() { return FamilyPath("ComServer\\Ports"); }

// The defaults of the status bits that have a text.
constexpr std::pair<int, const char*> kDefaultStatusTexts[] = {
    {0, "Элемент отсутствует"},
    {1, "Сбой по питанию УСПД"},
    {2, "Перевод часов УСПД"},
    {3, "Изменение конфигурации УСПД"},
    {4, "Нет связи УСПД с прибором учёта"},
    {5, "Рассчитано УСПД"},
    {6, "Несинхронный элемент"},
    {7, "Неполное значение"},
    {8, "Переключение на обводной счётчик"},
    {15, "Недостоверные данные"},
    {16, "Ручная корректировка"},
    {17, "Расчётные данные"},
    {18, "Данные в летнем времени"},
    {19, "Переполнение"},
    {20, "Неполные исходные данные"},
    {21, "Значение достоверизировано"},
    {22, "Значение замещено"},
    {23, "Данные получены с единичными коэффициентами"},
    {24, "Некоммерческие данные"},
    {25, "Данные импортированы"},
    {26, "Данные находятся вне диапазона"},
    {27, "Метка времени сервера"},
    {28, "Данные помечены как достоверные"},
    {29, "Данные получены с нештатной ситуацией"},
    {30, "Зафиксированы нештатные ситуации"},
    {31, "Коммерческие данные"},
};

// One integer directive of a status format: flags, width, precision.
struct TDirective {
    bool left = false, zero = false, plus = false, space = false;
    int width = 0;
    std::optional<int> precision;
};

// Reads "%[-0+ ]*[width][.precision](d|i|u)" at format[at] ('%'); the
// length read, or nothing when it is no integer directive. Widths are
// capped so no text grows without bound.
std::optional<size_t> ReadDirective(std::string_view format, size_t at, TDirective& d) {
    // Width and precision are both clamped to 64 after each digit, so "%99999d" reads as width 64,
    // and the running value never exceeds 64 * 10 + 9 and cannot overflow an int.
    constexpr int kMaxWidth = 64;
    size_t i = at + 1;
    // Flags may repeat and come in any order; each one only sets its own bit.
    for (; i < format.size() && std::string_view("-0+ ").find(format[i]) != std::string_view::npos; ++i) {
        d.left |= format[i] == '-';
        d.zero |= format[i] == '0';
        d.plus |= format[i] == '+';
        d.space |= format[i] == ' ';
    }
    const auto number = [&](int& value) {
        for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
            value = std::min(kMaxWidth, value * 10 + (format[i] - '0'));
    };
    number(d.width);
    // A '.' with no digits after it means precision 0, as in "%.d".
    if (i < format.size() && format[i] == '.') {
        ++i;
        int precision = 0;
        number(precision);
        d.precision = precision;
    }
    // The length counts from '%' through the conversion letter, so "%-3.2u" gives 6; a length
    // modifier such as 'l', or any other letter, means there is no directive.
    if (i < format.size() && (format[i] == 'd' || format[i] == 'i' || format[i] == 'u'))
        return i + 1 - at;
    return std::nullopt;
}

std::string FillDirective(const TDirective& d, int64_t number) {
    const bool negative = number < 0;
    // The magnitude is negated in unsigned arithmetic, so INT64_MIN does not overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    std::string digits = std::to_string(magnitude);
    // Precision pads the digits with zeros first; precision 0 never removes a lone 0, so a number
    // is always printed.
    if (d.precision && static_cast<int>(digits.size()) < *d.precision)
        digits.insert(0, static_cast<size_t>(*d.precision) - digits.size(), '0');
    // A negative number gets '-'; otherwise '+' takes precedence over ' '.
    const std::string sign = negative ? "-" : d.plus ? "+" : d.space ? " " : "";
    const size_t length = sign.size() + digits.size();
    const size_t pad = static_cast<size_t>(d.width) > length ? static_cast<size_t>(d.width) - length : 0;
    // '-' wins over '0', and '0' is ignored once a precision is given. For example, "%05d" of -42
    // gives sign "-", digits "42", a pad of 2 and so "-0042".
    if (d.left)
        return sign + digits + std::string(pad, ' ');
    if (d.zero && !d.precision)
        return sign + std::string(pad, '0') + digits;
    return std::string(pad, ' ') + sign + digits;
}

}  // namespace

std::optional<std::string> ParameterText(int32_t id) {
    // The decimal text exactly: "007" or "+7" is not parameter 7.
    const auto text = TRegistryStore().ReadString(kMachine, FamilyPath(), QString::number(id));
    // Gives nothing when the store has no such value.
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}

bool IcrSupported() {
    // When the store gives no value, ICR counts as supported.
    return TRegistryStore().ReadBool(kMachine, FamilyPath("Config"), QStringLiteral("ORXSupportsICR!")).value_or(true);
}

std::optional<TDriverLines> DriverList() {
    const auto drivers = TRegistryStore().ReadBranch(kMachine, FamilyPath("BLD"));
    // A missing driver key gives nothing, while a key whose subkeys all fail the checks below
    // gives an empty list.
    if (!drivers)
        return std::nullopt;
    TDriverLines lines;
    for (const TRegistryKey& driver : drivers->subKeys) {
        const auto idText = driver.Value(u"IdDriver");
        // A missing or unparsable IdDriver becomes -1, so the check below drops that driver.
        const int32_t id = idText ? ParseIntegerText(*idText, {}).value_or(-1) : -1;
        const QString library = driver.Value(u"DllFileName").value_or(QString());
        if (id >= 0 && !library.isEmpty())
            lines.emplace_back((driver.name + u'=' + library).toStdString(), id);
    }
    return lines;
}

std::vector<std::string> ReadPortList() {
    const auto ports = TRegistryStore().ReadBranch(kMachine, PortsPath());
    if (!ports)
        return {};
    std::vector<std::pair<int64_t, const QString*>> ordered;
    for (const auto& [name, value] : ports->key.values)
        ordered.emplace_back(ParseIntegerText(name, {}).value_or(0), &value);
    // The stable sort keeps the store's order among equal numbers, such as two unparsable names.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> lines;
    for (const auto& [number, value] : ordered)
        lines.push_back(value->toStdString());
    return lines;
}

bool WritePortList(const std::vector<std::string>& lines) {
    TRegistryValues values;
    // Names are written afresh as 0, 1, 2 and so on, so a read right after this returns the lines
    // in this order.
    for (size_t i = 0; i < lines.size(); ++i)
        values.emplace_back(QString::number(i), QString::fromStdString(lines[i]));
    return TRegistryStore().ReplaceValues(kMachine, PortsPath(), values);
}

TStatusTexts::TStatusTexts() : absentFormat_("бит №%.d"), validText_("Достоверное значение") {
    // Defaults go in first so that store overrides replace them; a missing Statuses key leaves
    // exactly the defaults.
    for (const auto& [bit, text] : kDefaultStatusTexts)
        bits_[static_cast<size_t>(bit)] = text;
    const auto statuses = TRegistryStore().ReadBranch(kMachine, FamilyPath("Statuses"));
    if (!statuses)
        return;
    for (const auto& [name, value] : statuses->key.values) {
        bool number = false;
        const uint bit = name.toUInt(&number);
        // An empty value name sets the text for a status with no bits. A numeric name must be the
        // canonical decimal below 256, so "05" and "300" are ignored, as is any other name. An
        // override with an empty value clears the bit's text, and Lines then falls back to the
        // number format for that bit.
        if (name.isEmpty())
            validText_ = value.toStdString();
        else if (name.compare(u"AbsentstatusFormat", Qt::CaseInsensitive) == 0)
            absentFormat_ = value.toStdString();
        else if (number && bit < bits_.size() && name == QString::number(bit))  // "5", not "05"
            bits_[bit] = value.toStdString();
    }
}

std::vector<std::string> TStatusTexts::Lines(uint64_t status, std::string_view format, bool addValid) const {
    std::vector<std::string> lines;
    // A 64-bit status can only set bits 0 to 63, so only the first 64 texts are reachable here;
    // status 0x21 gives the texts of bits 0 and 5, in that order.
    for (int bit = 0; bit < 64; ++bit) {
        if (!(status >> bit & 1U))
            continue;
        const std::string& text = bits_[static_cast<size_t>(bit)];
        // A non-empty caller format replaces the stored absent-bit format for this call only.
        lines.push_back(!text.empty() ? text : FormatStatusNumber(format.empty() ? absentFormat_ : format, bit));
    }
    // The valid text is added only when no bit produced a line, which means status is 0.
    if (lines.empty() && addValid)
        lines.push_back(validText_);
    return lines;
}

std::string FormatStatusNumber(std::string_view format, int64_t number) {
    std::string text;
    bool filled = false;
    // Scans left to right. "%%" always becomes '%', and the first parseable integer directive is
    // filled. Everything else is copied byte by byte, including a '%' that starts no directive and
    // any directive after the first. For example, "%05d%%" of 42 gives "00042%".
    for (size_t i = 0; i < format.size();) {
        TDirective d;
        const bool escapedPercent = format.compare(i, 2, "%%") == 0;
        const auto length = format[i] != '%' || escapedPercent || filled ? std::nullopt : ReadDirective(format, i, d);
        if (escapedPercent) {
            text += '%';
            i += 2;
        } else if (length) {
            text += FillDirective(d, number);
            filled = true;
            i += *length;
        } else {
            text += format[i++];
        }
    }
    return text;
}

TBLDMaket::TBLDMaket() {
    // A fresh start in every process, from the system's random source.
    std::random_device source;
    // The start is one of 129..255, so the first Next gives 130..255, or wraps back to 129 when
    // the start is 255.
    counter_ = static_cast<uint8_t>(129 + std::uniform_int_distribution<int>(0, 126)(source));
}

uint8_t TBLDMaket::Next() {
    const std::lock_guard<std::mutex> hold(lock_);
    // counter_ is a uint8_t, so 255 wraps to 0 and is then raised to 129, and the sequence runs
    // 254, 255, 129, 130. The lock keeps concurrent callers from getting the same number.
    ++counter_;
    if (counter_ < 129)
        counter_ = 129;
    return counter_;
}

}  // namespace orb
