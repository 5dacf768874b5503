// What the OrbTools fuzz targets share: reading their parameters off the
// input, exact-size heap buffers with canaries behind them, and a check that
// a text export kept its convention (whole text with its NUL or nothing,
// UTF-8 out, nothing past the size).
#pragma once

#include "OrbTools.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

inline void Require(bool condition) {
    if (!condition)
        std::abort();
}

// Takes values off the front of the input; zeros once it runs out.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t Int() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return static_cast<int32_t>(value);
    }
    // A small number, mostly, with the edges of the exports now and then.
    int32_t Small() {
        static constexpr int32_t kEdges[] = {-1, 0, 255, 256, 257, 259, 260, 261, INT32_MIN, INT32_MAX};
        constexpr int kPlain = 256 - static_cast<int>(std::size(kEdges));
        const uint8_t b = Byte();
        return b < kPlain ? b : kEdges[b - kPlain];
    }
    double Double() {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | Byte();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A text of up to length bytes, NUL-free (it becomes a C text).
    std::string Text(size_t length) {
        std::string text;
        while (text.size() < length && pos_ < size_) {
            const char c = static_cast<char>(data_[pos_++]);
            if (c == '\0')
                break;
            text += c;
        }
        return text;
    }
    std::string Rest() { return Text(size_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Room for n bytes, where n is one a buffer can have.
inline size_t Room(int32_t n) { return n > 0 && n <= 4096 ? static_cast<size_t>(n) : 0; }

// A buffer of exactly size bytes on the heap, then canary bytes.
class TCanaryBuffer {
public:
    static constexpr size_t kCanary = 8;
    explicit TCanaryBuffer(int32_t size) : size_(size), bytes_(Room(size) + kCanary, static_cast<char>(0xA5)) {}

    // A size past what a buffer can have is given with no buffer at all.
    char* Data() { return Room(size_) == static_cast<size_t>(size_) ? bytes_.data() : nullptr; }
    int32_t Size() const { return size_; }
    bool CanaryIntact() const {
        for (size_t i = bytes_.size() - kCanary; i < bytes_.size(); ++i)
            if (bytes_[i] != static_cast<char>(0xA5))
                return false;
        return true;
    }

private:
    int32_t size_;
    std::vector<char> bytes_;
};

// A text export's result: -1 or the size needed; written whole (a valid
// UTF-8 text of that size) when it fits, else empty; the canary untouched.
inline void CheckTextResult(int32_t returned, TCanaryBuffer& buffer) {
    Require(buffer.CanaryIntact());
    Require(returned == -1 || returned >= 1);
    if (!buffer.Data() && buffer.Size() != 0)
        Require(returned == -1);  // no buffer for a size: refused
    if (!buffer.Data() || buffer.Size() <= 0)
        return;
    if (returned >= 1 && returned <= buffer.Size()) {
        Require(std::strlen(buffer.Data()) == static_cast<size_t>(returned - 1));
        Require(CopyStr(buffer.Data(), nullptr, 0) == returned);  // CopyStr refuses what is not UTF-8
    } else {
        Require(buffer.Data()[0] == '\0');
    }
}
