// A zip archive read straight from memory through minizip: the spreadsheet
// import takes named parts out of it, the userware check reads every entry.
#pragma once

#include <QByteArray>
#include <QString>

#include <minizip/unzip.h>

#include <optional>

class TMemoryZip {
public:
    // The archive is read from data, which must outlive this object.
    explicit TMemoryZip(const QByteArray& data);
    ~TMemoryZip();
    TMemoryZip(const TMemoryZip&) = delete;
    TMemoryZip& operator=(const TMemoryZip&) = delete;

    // False when the bytes are no zip archive minizip can open.
    bool IsOpen() const { return zip_ != nullptr; }
    unzFile Handle() const { return zip_; }

    // The named part; nothing when it is missing, damaged or larger than
    // maxBytes (refused rather than inflated into memory).
    std::optional<QByteArray> Part(const QString& name, qsizetype maxBytes);

    struct TSource {
        const QByteArray* data = nullptr;
        qint64 position = 0;
    };

private:
    TSource source_;
    unzFile zip_ = nullptr;
};
