#include "core/HelpArchive.h"

#include "WholeFile.h"
#include "core/OrbTrace.h"

#include <chm_lib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>
#include <mutex>

namespace orb {

namespace {

// The family's help archives are a few megabytes.
constexpr qint64 kMaxHelpArchiveBytes = 256 * 1024 * 1024;

std::mutex unpackedLock;
std::map<std::string, std::string> unpacked;  // archive -> folder, this process

struct TUnpacking {
    QString folder;
    bool failed = false;
};

// The entry's bytes written below the folder; an entry that would leave
// it is skipped.
int WriteEntry(chmFile* archive, chmUnitInfo* unit, void* context) {
    auto& unpacking = *static_cast<TUnpacking*>(context);
    const auto path = EntryPath(unit->path);
    if (!path)
        return CHM_ENUMERATOR_CONTINUE;
    const QString target = unpacking.folder + u'/' + QString::fromStdString(*path);
    QByteArray bytes(static_cast<qsizetype>(unit->length), '\0');
    const LONGINT64 read = chm_retrieve_object(archive, unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                               static_cast<LONGINT64>(unit->length));
    QString problem = QStringLiteral("the archive entry cannot be read");
    if (read != static_cast<LONGINT64>(unit->length) || !QDir().mkpath(QFileInfo(target).absolutePath()) ||
        !SaveWholeFile(target, bytes, problem)) {
        qCDebug(lcOrbTools) << "help page not unpacked:" << target << problem;
        unpacking.failed = true;
        return CHM_ENUMERATOR_FAILURE;
    }
    return CHM_ENUMERATOR_CONTINUE;
}

// One folder per archive path, so archives of the same name do not mix.
QString CacheFolder(const std::string& archive) {
    const QByteArray key = QCryptographicHash::hash(QByteArray::fromStdString(archive), QCryptographicHash::Sha1);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/orbtools-help/") +
           QFileInfo(QString::fromStdString(archive)).completeBaseName() + u'-' +
           QString::fromLatin1(key.toHex().left(12));
}

}  // namespace

std::optional<std::string> EntryPath(std::string_view entry) {
    std::string path;
    size_t start = 0;
    while (start <= entry.size()) {
        const size_t slash = entry.find('/', start);
        const std::string_view part = entry.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            path += (path.empty() ? "" : "/") + std::string(part);
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    // A folder entry ends in "/"; internal entries start with "#" or "$".
    if (path.empty() || entry.back() == '/' || path.front() == '#' || path.front() == '$' || path.front() == ':')
        return std::nullopt;
    return path;
}

std::optional<std::string> UnpackedHelp(const std::string& archive) {
    const std::lock_guard<std::mutex> hold(unpackedLock);
    if (const auto found = unpacked.find(archive); found != unpacked.end())
        return found->second;
    // chmlib opens by name: it is handed the name of the descriptor checked
    // here, so a FIFO or a device under the archive's name cannot hold it.
    const TRegularFile checked = TRegularFile::Open(QString::fromStdString(archive), kMaxHelpArchiveBytes);
    if (!checked.IsOpen()) {
        qCDebug(lcOrbTools) << "help archive refused:" << archive.c_str() << checked.Problem();
        return std::nullopt;
    }
    chmFile* file = chm_open(QFile::encodeName(checked.DescriptorPath()).constData());
    if (!file)
        return std::nullopt;
    TUnpacking unpacking{CacheFolder(archive)};
    QDir(unpacking.folder).removeRecursively();
    const bool enumerated =
        QDir().mkpath(unpacking.folder) &&
        chm_enumerate(file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, WriteEntry, &unpacking) != 0;
    chm_close(file);
    if (!enumerated || unpacking.failed)
        return std::nullopt;
    return unpacked[archive] = unpacking.folder.toStdString();
}

std::optional<std::string> HelpPageAddress(const std::string& folder, std::string_view page, std::string_view anchor) {
    const auto path = EntryPath(std::string(page) + ".htm");
    if (!path)
        return std::nullopt;
    std::string address = folder + '/' + *path;
    if (!anchor.empty())
        address += "#" + std::string(anchor);
    return address;
}

}  // namespace orb
