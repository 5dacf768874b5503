/*
 * Parses the whole and real numbers the exports accept, checking each against a grammar before
 * from_chars reads it. It also picks the Russian noun form for a count and reads BCD and two raw
 * byte formats. No function keeps state.
 */
#include "core/NumberTexts.h"

#include <charconv>
#include <cmath>

namespace orb {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of decimal digits at text[i].
size_t DigitRun(std::string_view text, size_t i) {
    size_t end = i;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    return end - i;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    // Only bytes up to 0x20 count as blank; bytes of 0x80 and above, such as UTF-8 parts, are
    // kept.
    while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

std::optional<int32_t> ParseInteger(std::string_view text) {
    const size_t signs = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // The digit run must cover everything after the sign, so "", "-", " 1" and "1.0" are refused
    // before from_chars. "+42" gives 42, while "2147483648" fails in from_chars as out of range.
    if (text.size() == signs || DigitRun(text, signs) != text.size() - signs)
        return std::nullopt;
    // from_chars takes "-" but not "+".
    const std::string_view number = text[0] == '+' ? text.substr(1) : text;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(std::string_view text) {
    // Only spaces are trimmed here, not tabs. The text is copied so that a decimal comma can
    // become the point that from_chars reads.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string number(text);
    size_t i = !number.empty() && (number[0] == '+' || number[0] == '-') ? 1 : 0;
    const size_t whole = DigitRun(number, i);
    i += whole;
    size_t fraction = 0;
    if (i < number.size() && (number[i] == '.' || number[i] == ',')) {
        number[i] = '.';
        fraction = DigitRun(number, i + 1);
        i += 1 + fraction;
    }
    // At least one digit must stand on either side of the separator: "1,", ",5" and "-.5" pass,
    // "+" and "." do not.
    if (whole + fraction == 0)
        return std::nullopt;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        size_t exponent = i + 1;
        if (exponent < number.size() && (number[exponent] == '+' || number[exponent] == '-'))
            ++exponent;
        const size_t digits = DigitRun(number, exponent);
        if (digits == 0)
            return std::nullopt;
        i = exponent + digits;
    }
    if (i != number.size())
        return std::nullopt;
    // from_chars takes "-" but not "+"; the grammar above leaves it nothing else to refuse.
    const char* first = number.data() + (number[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(first, number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TNounForm NounFormOf(int32_t n) {
    // E.g. 21 is One, 24 is Few, 112 is Many as a teen of its hundred, and 25 is Many.
    if (n < 0 || (n % 100 >= 10 && n % 100 <= 19))
        return TNounForm::Many;
    if (n % 10 == 1)
        return TNounForm::One;
    if (n % 10 >= 2 && n % 10 <= 4)
        return TNounForm::Few;
    return TNounForm::Many;
}

std::string CountWithNoun(int32_t n, std::string_view one, std::string_view few, std::string_view many) {
    const TNounForm form = NounFormOf(n);
    const std::string_view noun = form == TNounForm::One ? one : form == TNounForm::Few ? few : many;
    return std::to_string(n) + ' ' + std::string(noun);
}

std::optional<int32_t> DecimalToBcd(int32_t n) {
    if (n < 0 || n > 99999999)
        return std::nullopt;
    uint32_t bcd = 0;
    // Each decimal digit goes into its own nibble: 1234 gives 0x1234.
    for (int place = 0; n > 0; ++place, n /= 10)
        bcd |= static_cast<uint32_t>(n % 10) << (4 * place);
    return static_cast<int32_t>(bcd);
}

double ThreeByteFloat(const uint8_t* bytes) {
    // E.g. bytes 00 80 41: the mantissa is 0x8000 / 65536 = 0.5 and the exponent 0x41 - 64 = 1,
    // giving 1.0. With 0xC1 as the third byte the result is -1.0.
    const double mantissa = (bytes[1] * 256.0 + bytes[0]) / 65536.0;
    const int exponent = (bytes[2] & 0x7F) - 64;
    return std::ldexp((bytes[2] & 0x80) ? -mantissa : mantissa, exponent);
}

double FourByteUnsignedThousandths(const uint8_t* bytes) {
    const uint32_t value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return value / 1000.0;
}

}  // namespace orb
