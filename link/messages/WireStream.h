// Big-endian writing and reading of message payloads. The writer refuses
// what the wire cannot carry; the reader never runs past the end: missing
// bytes read as zero.
#pragma once

#include "messages/WireEncoding.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

class EWireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TWireWriter {
public:
    static constexpr size_t kMaxStringBytes = 65535;

    void AddBytes(const uint8_t* data, size_t count);
    void AddBytes(const std::vector<uint8_t>& data) { AddBytes(data.data(), data.size()); }
    void AddByte(uint8_t value) { bytes_.push_back(value); }
    void AddBoolean(bool value) { AddByte(value ? 1 : 0); }
    void AddWord(uint16_t value);
    void AddDWord(uint32_t value);
    void AddInt64(int64_t value);
    // The UTF-8 byte count in 16 bits, then the bytes. A text of more than
    // 65535 bytes throws EWireError and adds nothing.
    void AddString(const QString& text);
    void AddDateTime(TDateTime value) { AddInt64(DateTimeToJavaTime(value)); }
    void AddTime(TDateTime value) { AddInt64(TimeToJavaTime(value)); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

private:
    void AddBigEndian(uint64_t value, int size);

    std::vector<uint8_t> bytes_;
};

class TWireReader {
public:
    TWireReader() = default;
    explicit TWireReader(std::vector<uint8_t> bytes, size_t position = 0)
        : bytes_(std::move(bytes)), position_(position) {}

    size_t Remaining() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
    size_t Position() const { return position_; }
    // A read asked for more bytes than were left.
    bool Overrun() const { return overrun_; }

    uint8_t ReadByte() { return static_cast<uint8_t>(ReadBigEndian(1)); }
    bool ReadBoolean() { return ReadByte() != 0; }
    uint16_t ReadWord() { return static_cast<uint16_t>(ReadBigEndian(2)); }
    uint32_t ReadDWord() { return static_cast<uint32_t>(ReadBigEndian(4)); }
    int64_t ReadInt64() { return static_cast<int64_t>(ReadBigEndian(8)); }
    // The empty text when the count runs past the end (what is left is
    // consumed) or the bytes are not well-formed UTF-8.
    QString ReadString();
    TDateTime ReadDateTime() { return JavaTimeToDateTime(ReadInt64()); }
    // Up to count bytes, fewer when the end comes first.
    std::vector<uint8_t> ReadBytes(size_t count);

protected:
    // For readers of whole records that work on the bytes themselves.
    const std::vector<uint8_t>& AllBytes() const { return bytes_; }
    void SetPosition(size_t position) { position_ = position; }

private:
    uint64_t ReadBigEndian(int size);

    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    bool overrun_ = false;
};
