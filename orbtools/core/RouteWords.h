// Route words: up to four digits (1 to 9 and 0xA), one per nibble, the first
// digit in the highest used nibble; 0xA also fills empty places and 0 is the
// empty route.
#pragma once

#include <cstdint>

namespace orb {

// The number of digits: the place of the highest non-zero nibble, plus one.
int RouteDigitCount(uint16_t route);
// Filled to four digits with 0xA, the digits at the top or at the bottom.
uint16_t PadRoute(uint16_t route, bool digitsHigh);
// Below: shifted up and the digit added last; else the digit placed above
// the digits present (replacing the top one of four).
uint16_t AddToRoute(uint16_t route, uint16_t digit, bool below);
// The highest non-zero nibble of the route word in the low 16 bits, taken
// out of route; 0 for an empty route.
uint16_t ExtractFirstDigit(uint32_t& route);
uint8_t SwapNibbles(uint8_t b);

}  // namespace orb
