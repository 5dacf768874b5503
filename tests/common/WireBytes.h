// Building answer messages for scripted links.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

using TBytes = std::vector<uint8_t>;

inline void AppendBigEndian(TBytes& bytes, uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

inline TBytes Concat(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline TBytes BigEndian(uint64_t value, int size) {
    TBytes bytes;
    AppendBigEndian(bytes, value, size);
    return bytes;
}

// The answer to a request: kind and code echoed, then the payload.
inline TBytes Answer(uint8_t kind, uint8_t code, const TBytes& payload = {}) { return Concat({{kind, code}, payload}); }

inline TBytes ErrorAnswer(uint8_t code, uint8_t error) { return {0xFF, code, error}; }

// An event record: 8-byte time in ms since 1970, 4-byte code, 8-byte argument.
inline TBytes EventRecord(int64_t javaTime, uint32_t code, int64_t arg) {
    return Concat({BigEndian(uint64_t(javaTime), 8), BigEndian(code, 4), BigEndian(uint64_t(arg), 8)});
}
