// Numbers in texts and bytes: the whole-number and real-number forms the
// exports accept, the count with its Russian noun form, BCD, and the two
// number formats read from raw bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orb {

// The text without the characters up to the blank (control characters and
// spaces) at both ends.
std::string_view TrimBlanks(std::string_view text);
// An optional sign and decimal digits, nothing else, in the 32-bit range.
std::optional<int32_t> ParseInteger(std::string_view text);
// An optional sign, digits with at most one decimal separator ("." or ","),
// an optional exponent; spaces around allowed; finite.
std::optional<double> ParseNumber(std::string_view text);

enum class TNounForm { One, Few, Many };
// The Russian form a count takes: 1, 21, 31 ... one; 2-4, 22-24 ... few; the
// rest, the teens of every hundred and negative counts many.
TNounForm NounFormOf(int32_t n);
std::string CountWithNoun(int32_t n, std::string_view one, std::string_view few, std::string_view many);

// The decimal digits read as hexadecimal; nothing for a negative number or
// one of more than eight digits.
std::optional<int32_t> DecimalToBcd(int32_t n);

// (b1 * 256 + b0) / 65536, negative when bit 7 of b2 is set, times 2 to the
// power (b2 without bit 7) - 64.
double ThreeByteFloat(const uint8_t* bytes);
// The unsigned 32-bit little-endian value divided by 1000.
double FourByteUnsignedThousandths(const uint8_t* bytes);

}  // namespace orb
