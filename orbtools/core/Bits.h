// Single bits of bytes and 64-bit words, numbered from 0. A bit number past
// the width leaves a value as it is and tests false.
#pragma once

#include <cstdint>
#include <type_traits>

namespace orb {

// Sets or clears bit n of *value; false for no value and for a bit past its width.
template <typename T>
bool ChangeBit(uint8_t n, T* value, bool set) {
    using TBits = std::make_unsigned_t<T>;
    if (!value || n >= sizeof(T) * 8)
        return false;
    const auto mask = static_cast<TBits>(TBits{1} << n);
    const auto bits = static_cast<TBits>(*value);
    *value = static_cast<T>(set ? bits | mask : bits & static_cast<TBits>(~mask));
    return true;
}

template <typename T>
bool TestBit(uint8_t n, T value) {
    return n < sizeof(T) * 8 && (static_cast<std::make_unsigned_t<T>>(value) >> n & 1u);
}

}  // namespace orb
