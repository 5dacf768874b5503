/*
 * Serves a zip archive held in a QByteArray to minizip through read-only file callbacks and takes
 * single entries out of it into memory. The constructor hands minizip a callback table whose
 * opaque pointer is source_, which OpenMemory returns as the stream, so every callback works on
 * one data pointer and position. Part locates an entry, inflates it in chunks, and checks both the
 * size limit and minizip's close result before handing the bytes back.
 */
#include "import/MemoryZip.h"

#include <algorithm>
#include <cstring>

namespace {

// The name and mode are ignored; the stream is the TSource given as opaque.
voidpf OpenMemory(voidpf opaque, const void*, int) { return opaque; }

uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* source = static_cast<TMemoryZip::TSource*>(stream);
    const qint64 left = source->data->size() - source->position;
    // A read is clipped to the bytes left and returns 0 at the end.
    const qint64 count = std::min<qint64>(left, static_cast<qint64>(size));
    if (count <= 0)
        return 0;
    std::memcpy(buffer, source->data->constData() + source->position, static_cast<size_t>(count));
    source->position += count;
    return static_cast<uLong>(count);
}

// Writing always reports 0 bytes; the archive is only read.
uLong WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellMemory(voidpf, voidpf stream) {
    return static_cast<ZPOS64_T>(static_cast<TMemoryZip::TSource*>(stream)->position);
}

long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* source = static_cast<TMemoryZip::TSource*>(stream);
    const qint64 size = source->data->size();
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = source->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = size;
    // Offsets come from the archive itself: anything outside the data is refused.
    if (offset > static_cast<ZPOS64_T>(size) || base + static_cast<qint64>(offset) > size)
        return -1;
    source->position = base + static_cast<qint64>(offset);
    return 0;
}

int CloseMemory(voidpf, voidpf) { return 0; }
int ErrorMemory(voidpf, voidpf) { return 0; }

}  // namespace

TMemoryZip::TMemoryZip(const QByteArray& data) {
    source_.data = &data;
    zlib_filefunc64_def functions{OpenMemory, ReadMemory,  WriteMemory, TellMemory,
                                  SeekMemory, CloseMemory, ErrorMemory, &source_};
    zip_ = unzOpen2_64("memory", &functions);
}

TMemoryZip::~TMemoryZip() {
    if (zip_)
        unzClose(zip_);
}

std::optional<QByteArray> TMemoryZip::Part(const QString& name, qsizetype maxBytes) {
    // The 1 asks for a case-sensitive name match.
    if (!zip_ || unzLocateFile(zip_, name.toUtf8().constData(), 1) != UNZ_OK)
        return std::nullopt;
    if (unzOpenCurrentFile(zip_) != UNZ_OK)
        return std::nullopt;
    QByteArray bytes;
    char buffer[16384];
    int count = 0;
    while ((count = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
        // A chunk that would pass maxBytes stops the loop with count still positive, so whole is
        // false and nothing is returned.
        if (bytes.size() + count > maxBytes)
            break;
        bytes.append(buffer, count);
    }
    // count is 0 only at the entry's end; a negative value is a read error.
    const bool whole = count == 0;
    // A bad checksum shows only at the close.
    const bool intact = unzCloseCurrentFile(zip_) == UNZ_OK;
    if (!whole || !intact)
        return std::nullopt;
    return bytes;
}
