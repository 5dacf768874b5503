#include "userware/JarCheck.h"

#include "import/MemoryZip.h"

#include <array>

namespace {

// Reads the current entry through and checks its length and checksum.
bool EntryIntact(unzFile zip, const unz_file_info64& info) {
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    std::array<char, 65536> buffer;
    ZPOS64_T total = 0;
    int count = 0;
    while ((count = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0)
        total += ZPOS64_T(count);
    // The checksum is compared at the close, and only when the whole
    // declared length came.
    const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
    return count == 0 && closed && total == info.uncompressed_size;
}

}  // namespace

std::optional<QString> JarDefect(const QByteArray& data) {
    TMemoryZip zip(data);
    if (!zip.IsOpen())
        return QStringLiteral("файл не является zip-архивом");
    bool manifest = false;
    int status = unzGoToFirstFile(zip.Handle());
    for (; status == UNZ_OK; status = unzGoToNextFile(zip.Handle())) {
        unz_file_info64 info{};
        QByteArray name(1024, '\0');
        if (unzGetCurrentFileInfo64(zip.Handle(), &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return QStringLiteral("оглавление архива повреждено");
        name.truncate(qsizetype(std::min<uLong>(info.size_filename, uLong(name.size()))));
        if (!EntryIntact(zip.Handle(), info))
            return QStringLiteral("запись \"%1\" повреждена").arg(QString::fromUtf8(name));
        manifest = manifest || name == kJarManifest;
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return QStringLiteral("оглавление архива повреждено");
    if (!manifest)
        return QStringLiteral("в архиве нет %1").arg(QString::fromLatin1(kJarManifest));
    return std::nullopt;
}
