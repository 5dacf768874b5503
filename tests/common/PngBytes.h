// Hand-made PNG files for the icon checks: chunks with their real CRC, and
// a file whose header claims any size over pixel data of our choosing.
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

inline QByteArray PngChunk(const char* type, const QByteArray& data) {
    char length[4];
    qToBigEndian(uint32_t(data.size()), length);
    const QByteArray body = QByteArray(type) + data;
    char crc[4];
    qToBigEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc);
    return QByteArray(length, 4) + body + QByteArray(crc, 4);
}

// An RGBA PNG of the claimed size whose one IDAT chunk holds pixelData.
inline QByteArray PngClaimingSize(uint32_t width, uint32_t height, const QByteArray& pixelData) {
    char dims[8];
    qToBigEndian(width, dims);
    qToBigEndian(height, dims + 4);
    const QByteArray header = QByteArray(dims, 8) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", pixelData) +
           PngChunk("IEND", {});
}
