/*
 * TWireWriter appends big-endian fields to a growing byte vector. TWireReader consumes fields from
 * a position in its own copy of the bytes. The reader never throws on short input: bytes past the
 * end read as zero and set an overrun flag that stays set, so a caller can read a whole record and
 * then check Overrun once.
 */
#include "messages/WireStream.h"

#include <algorithm>

void TWireWriter::AddBytes(const uint8_t* data, size_t count) {
    // The check skips the insert when count is 0, so data is not used for an empty append.
    if (count > 0)
        bytes_.insert(bytes_.end(), data, data + count);
}

// Writes the low size bytes of value, high first. For example, 0x1234 with size 2 gives 0x12 then
// 0x34, and bits above size bytes are dropped.
void TWireWriter::AddBigEndian(uint64_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void TWireWriter::AddWord(uint16_t value) { AddBigEndian(value, 2); }
void TWireWriter::AddDWord(uint32_t value) { AddBigEndian(value, 4); }
void TWireWriter::AddInt64(int64_t value) { AddBigEndian(static_cast<uint64_t>(value), 8); }

void TWireWriter::AddString(const QString& text) {
    const std::vector<uint8_t> utf8 = Utf8Encode(text);
    // A longer text would wrap its 16-bit count and the peer would read the
    // rest of it as further fields.
    if (utf8.size() > kMaxStringBytes)
        throw EWireError("text too long for the wire: " + std::to_string(utf8.size()) + " bytes");
    AddWord(static_cast<uint16_t>(utf8.size()));
    AddBytes(utf8);
}

uint64_t TWireReader::ReadBigEndian(int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value <<= 8;
        // Each missing byte shifts in a zero. A word read with only 0xAB left gives 0xAB00 and
        // sets overrun_.
        if (position_ < bytes_.size())
            value |= bytes_[position_++];
        else
            overrun_ = true;
    }
    return value;
}

std::vector<uint8_t> TWireReader::ReadBytes(size_t count) {
    const size_t taken = std::min(count, Remaining());
    // The flag only ever turns on; a later read that fits does not clear it.
    overrun_ = overrun_ || taken < count;
    std::vector<uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                             bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + taken));
    position_ += taken;
    return out;
}

QString TWireReader::ReadString() {
    const size_t count = ReadWord();
    // A count past the end consumes all that is left and returns empty, so fields after it read as
    // zero with the flag set. A count that fits but holds malformed UTF-8 still consumes its bytes
    // and returns empty.
    if (count > Remaining()) {
        position_ = bytes_.size();
        overrun_ = true;
        return {};
    }
    return Utf8Decode(ReadBytes(count));
}
