/*
 * Works on route words nibble by nibble. RouteDigitCount takes the highest non-zero nibble's place
 * plus one, and PadRoute and AddToRoute place their digits by that count.
 */
#include "core/RouteWords.h"

namespace orb {

namespace {

constexpr uint16_t kAllFill = 0xAAAA;

uint16_t Nibble(uint32_t value, int place) { return static_cast<uint16_t>(value >> (4 * place) & 0xF); }

}  // namespace

int RouteDigitCount(uint16_t route) {
    int count = 4;
    while (count > 0 && Nibble(route, count - 1) == 0)
        --count;
    return count;
}

uint16_t PadRoute(uint16_t route, bool digitsHigh) {
    const int digits = RouteDigitCount(route);
    if (digits == 4)
        return route;
    const int free = 4 - digits;
    // E.g. 0x12 has two digits: with the digits high it gives 0x12AA, with them low 0xAA12, and
    // the cast cuts off the fill shifted past 16 bits.
    if (digitsHigh)
        return static_cast<uint16_t>(route << (4 * free) | kAllFill >> (4 * digits));
    return static_cast<uint16_t>(route | kAllFill << (4 * digits));
}

uint16_t AddToRoute(uint16_t route, uint16_t digit, bool below) {
    digit &= 0xF;
    // Shifting up drops the top nibble of a four-digit route.
    if (below)
        return static_cast<uint16_t>(route << 4 | digit);
    const int digits = RouteDigitCount(route);
    if (digits == 4)
        return static_cast<uint16_t>((route & 0x0FFF) | digit << 12);
    // E.g. 0x12 with digit 3 gives 0x312.
    return static_cast<uint16_t>(route | digit << (4 * digits));
}

uint16_t ExtractFirstDigit(uint32_t& route) {
    // Only places 0 to 3 are searched, so bits above 16 stay as they are.
    for (int place = 3; place >= 0; --place) {
        const uint16_t digit = Nibble(route, place);
        if (digit != 0) {
            route &= ~(uint32_t{0xF} << (4 * place));
            return digit;
        }
    }
    return 0;
}

uint8_t SwapNibbles(uint8_t b) { return static_cast<uint8_t>(b << 4 | b >> 4); }

}  // namespace orb
