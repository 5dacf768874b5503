#include "userware/JarCheck.h"

#include "import/MemoryZip.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct TEntry {
    QString Name;
    ZPOS64_T DataStart = 0;  // where its compressed bytes begin in the archive
    ZPOS64_T PackedSize = 0;
    ZPOS64_T Size = 0;  // what the directory says it unpacks to
};

struct TDirectory {
    std::vector<TEntry> Entries;
    ZPOS64_T Start = 0;  // where the directory begins
    bool Manifest = false;
};

const QString kBadDirectory = QStringLiteral("оглавление архива повреждено");

QString TooLargeText() {
    return QStringLiteral("записи распаковываются больше чем в %1 МБ, а настоящий пакет ВПО так велик не бывает")
        .arg(kMaxPackageBytes / (1024 * 1024));
}

bool Cancelled(const TCheckControl& control) { return control.Cancelled && control.Cancelled(); }

// The entries as the directory lists them, each one's compressed bytes found
// through its local header without unpacking anything. The declared sizes
// are summed as they come, so that a directory promising more than a real
// package holds is refused before a byte is unpacked: minizip never unpacks
// more of an entry than its declared size.
std::optional<QString> ReadDirectory(unzFile zip, TDirectory& directory) {
    ZPOS64_T unpacked = 0;
    int status = unzGoToFirstFile(zip);
    directory.Start = unzGetOffset64(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        QByteArray name(1024, '\0');
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            return kBadDirectory;
        name.truncate(qsizetype(std::min<uLong>(info.size_filename, uLong(name.size()))));
        const TEntry entry{QString::fromUtf8(name), 0, info.compressed_size, info.uncompressed_size};
        if (entry.Size > ZPOS64_T(kMaxPackageBytes) - unpacked)
            return TooLargeText();
        unpacked += entry.Size;
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            return QStringLiteral("запись \"%1\" повреждена").arg(entry.Name);
        directory.Entries.push_back(entry);
        directory.Entries.back().DataStart = unzGetCurrentFileZStreamPos64(zip);
        unzCloseCurrentFile(zip);  // nothing was read: no checksum to compare yet
        directory.Manifest = directory.Manifest || name == kJarManifest;
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return kBadDirectory;
    return std::nullopt;
}

// Entries whose compressed bytes overlap unpack the same stream again (one
// short stream then stands for hundreds of large files), and an entry that
// runs into the directory is no sound archive either. The directory's start
// is minizip's offset without any bytes before the archive, at most its
// real place, so the rule can only be stricter: a JAR has nothing before it.
std::optional<QString> OverlapDefect(std::vector<TEntry> entries, ZPOS64_T directoryStart) {
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.DataStart < b.DataStart; });
    for (size_t i = 0; i < entries.size(); ++i) {
        const TEntry& entry = entries[i];
        if (entry.DataStart > directoryStart || entry.PackedSize > directoryStart - entry.DataStart)
            return QStringLiteral("запись \"%1\" заходит в оглавление архива").arg(entry.Name);
        if (i + 1 < entries.size() && entries[i + 1].DataStart < entry.DataStart + entry.PackedSize)
            return QStringLiteral("записи \"%1\" и \"%2\" занимают одни и те же байты архива")
                .arg(entry.Name, entries[i + 1].Name);
    }
    return std::nullopt;
}

enum class TEntryRead { Whole, Damaged, Cancelled };

// Reads the current entry through and checks its length and checksum,
// adding what it unpacks to done.
TEntryRead ReadEntry(unzFile zip, const TEntry& entry, qint64& done, qint64 total, const TCheckControl& control) {
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return TEntryRead::Damaged;
    std::array<char, 65536> buffer;
    ZPOS64_T unpacked = 0;
    int count = 0;
    while ((count = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0) {
        unpacked += ZPOS64_T(count);
        done += count;
        if (control.Progress)
            control.Progress(done, total);
        if (Cancelled(control)) {
            unzCloseCurrentFile(zip);
            return TEntryRead::Cancelled;
        }
    }
    // The checksum is compared at the close, and only when the whole
    // declared length came.
    const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
    return count == 0 && closed && unpacked == entry.Size ? TEntryRead::Whole : TEntryRead::Damaged;
}

std::optional<QString> UnpackDefect(unzFile zip, const TDirectory& directory, const TCheckControl& control) {
    qint64 total = 0;
    for (const TEntry& entry : directory.Entries)
        total += qint64(entry.Size);
    qint64 done = 0;
    int status = unzGoToFirstFile(zip);
    for (const TEntry& entry : directory.Entries) {
        if (status != UNZ_OK)
            return kBadDirectory;
        switch (ReadEntry(zip, entry, done, total, control)) {
        case TEntryRead::Whole: break;
        case TEntryRead::Damaged: return QStringLiteral("запись \"%1\" повреждена").arg(entry.Name);
        case TEntryRead::Cancelled: return QStringLiteral("проверка прервана");
        }
        status = unzGoToNextFile(zip);
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> JarDefect(const QByteArray& data, const TCheckControl& control) {
    TMemoryZip zip(data);
    if (!zip.IsOpen())
        return QStringLiteral("файл не является zip-архивом");
    TDirectory directory;
    if (auto defect = ReadDirectory(zip.Handle(), directory))
        return defect;
    if (auto defect = OverlapDefect(directory.Entries, directory.Start))
        return defect;
    if (auto defect = UnpackDefect(zip.Handle(), directory, control))
        return defect;
    if (!directory.Manifest)
        return QStringLiteral("в архиве нет %1").arg(QString::fromLatin1(kJarManifest));
    return std::nullopt;
}
