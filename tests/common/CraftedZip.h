// Zip archives written by hand, so that a directory may say what no zip tool
// would write: entries sharing one stream, sizes that lie, data that runs on
// into the directory. Every entry carries the data-descriptor flag, so its
// local header's sizes and checksum are not compared with the directory's.
#pragma once

#include <QByteArray>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>

// Raw deflate (as in a zip entry) of the bytes, or of count zero bytes made a
// buffer at a time, so a stream of gigabytes needs no gigabytes of memory.
inline QByteArray Deflated(const QByteArray& bytes, qint64 zeros = 0) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    static const std::array<Bytef, 1 << 20> kZeros{};
    std::array<Bytef, 1 << 16> out;
    QByteArray packed;
    auto feed = [&](const Bytef* data, uInt size, int flush) {
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = size;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            packed.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()), Z_NO_FLUSH);
    for (qint64 left = zeros; left > 0; left -= qint64(kZeros.size()))
        feed(kZeros.data(), uInt(std::min<qint64>(left, qint64(kZeros.size()))), Z_NO_FLUSH);
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    return packed;
}

inline uint32_t Crc(const QByteArray& bytes, qint64 zeros = 0) {
    static const std::array<Bytef, 1 << 20> kZeros{};
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    for (qint64 left = zeros; left > 0; left -= qint64(kZeros.size()))
        crc = crc32(crc, kZeros.data(), uInt(std::min<qint64>(left, qint64(kZeros.size()))));
    return uint32_t(crc);
}

class TCraftedZip {
public:
    static constexpr uint16_t kStored = 0;
    static constexpr uint16_t kDeflated = 8;

    // A local header with its compressed bytes; its offset.
    uint32_t Local(const QByteArray& name, const QByteArray& packed, uint16_t method = kDeflated) {
        const auto offset = uint32_t(body_.size());
        Put(body_, 0x04034b50, 4);
        Put(body_, 20, 2);  // version needed
        Put(body_, 8, 2);   // flags: data descriptor
        Put(body_, method, 2);
        Put(body_, 0, 4);  // time and date
        Put(body_, 0, 12);
        Put(body_, uint32_t(name.size()), 2);
        Put(body_, 0, 2);
        body_ += name;
        body_ += packed;
        return offset;
    }
    // A directory entry for the local header at the offset, saying what it likes.
    void Entry(const QByteArray& name, uint32_t offset, uint32_t packedSize, uint32_t size, uint32_t crc,
               uint16_t method = kDeflated) {
        Put(directory_, 0x02014b50, 4);
        Put(directory_, 20, 2);
        Put(directory_, 20, 2);
        Put(directory_, 8, 2);
        Put(directory_, method, 2);
        Put(directory_, 0, 4);
        Put(directory_, crc, 4);
        Put(directory_, packedSize, 4);
        Put(directory_, size, 4);
        Put(directory_, uint32_t(name.size()), 2);
        Put(directory_, 0, 12);  // extra, comment, disk, attributes
        Put(directory_, offset, 4);
        directory_ += name;
        ++entries_;
    }
    // An entry as a zip tool writes it: its own local header, the true sizes.
    TCraftedZip& Whole(const QByteArray& name, const QByteArray& data) {
        const QByteArray packed = Deflated(data);
        Entry(name, Local(name, packed), uint32_t(packed.size()), uint32_t(data.size()), Crc(data));
        return *this;
    }
    QByteArray Bytes() const {
        QByteArray end;
        Put(end, 0x06054b50, 4);
        Put(end, 0, 4);
        Put(end, entries_, 2);
        Put(end, entries_, 2);
        Put(end, uint32_t(directory_.size()), 4);
        Put(end, uint32_t(body_.size()), 4);
        Put(end, 0, 2);
        return body_ + directory_ + end;
    }

private:
    static void Put(QByteArray& to, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.append(char(i < 4 ? (value >> (8 * i)) & 0xFF : 0));
    }

    QByteArray body_;
    QByteArray directory_;
    uint32_t entries_ = 0;
};
