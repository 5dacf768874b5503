/*
 * Decides which files of the plug-in folder may be loaded, and opens them. ListPluginFolder opens
 * the folder once, checks its status and ownership, and collects the "*.so" names that are valid
 * UTF-8, sorted case-insensitively. OpenPlugin opens each entry through the kept folder
 * descriptor, without following links, and checks the open file itself. TFileDescriptor owns every
 * descriptor involved and closes it unless Release hands it on.
 */
#include "plugins/PluginFolder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

bool HasPluginSuffix(const char* name) {
    const size_t length = std::strlen(name);
    // The names "x.SO" and ".so" pass; a name shorter than three bytes never does.
    return length >= 3 && strcasecmp(name + length - 3, ".so") == 0;
}

std::optional<QString> Utf8Name(const char* name) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(QByteArrayView(name));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// A name that cannot be shown as text is logged with its bytes escaped.
QString PrintableName(const char* name) {
    QString text;
    // Bytes outside printable ASCII are written as \xNN: byte 0xFF becomes "\xff".
    for (const unsigned char c : QByteArrayView(name)) {
        if (c >= 0x20 && c < 0x7F)
            text += QLatin1Char(char(c));
        else
            text += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return text;
}

QString ErrorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Why the open file is left out; nothing when it is a plug-in to load.
std::optional<QString> SkipReason(int fd, const TPluginTrust& trust) {
    // fstat on the open descriptor: the status checked belongs to the file that was opened, not to
    // whatever the name points to now.
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return QStringLiteral("файл недоступен: %1").arg(ErrorText());
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("это не файл");
    return UntrustedReason(status, trust);
}

}  // namespace

TPluginTrust DefaultPluginTrust() {
    // uid 0 and the operator's real uid are always trusted.
    TPluginTrust trust{{0, getuid()}};
    struct stat program {};
    // When the program file cannot be stat'ed, only root and the operator remain trusted.
    if (stat("/proc/self/exe", &program) == 0)
        trust.Owners.push_back(program.st_uid);
    return trust;
}

std::optional<QString> UntrustedReason(const struct stat& status, const TPluginTrust& trust) {
    // Checked in this order, so a file writable by all is reported as that even when its owner is
    // also untrusted.
    if (status.st_mode & S_IWOTH)
        return QStringLiteral("доступен для записи всем пользователям");
    // Any account of the group could rewrite it, whoever owns it.
    if (status.st_mode & S_IWGRP)
        return QStringLiteral("доступен для записи группе (gid %1)").arg(status.st_gid);
    // Duplicate uids in Owners, such as an operator who is root, change nothing.
    if (std::find(trust.Owners.begin(), trust.Owners.end(), status.st_uid) == trust.Owners.end())
        return QStringLiteral("принадлежит другому пользователю (uid %1)").arg(status.st_uid);
    return std::nullopt;
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
    // Without the self check, a self-move would close the descriptor it keeps.
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        // The source is left at -1, so its destructor closes nothing.
        fd_ = other.Release();
    }
    return *this;
}

TFileDescriptor::~TFileDescriptor() {
    if (fd_ >= 0)
        close(fd_);
}

QString TPluginListing::PathOf(const TEntry& entry) const { return QDir(Folder).absoluteFilePath(entry.Name); }

TPluginListing ListPluginFolder(const QString& folder, const TPluginTrust& trust,
                                const std::function<void(const QString&)>& log) {
    TPluginListing listing{folder, {}, {}};
    // A link naming the folder is followed: the folder opened is the one checked.
    TFileDescriptor handle(open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    // A folder that is missing or cannot be stat'ed gives an empty listing with nothing logged.
    if (!handle.IsOpen() || fstat(handle.Get(), &status) != 0)
        return listing;
    if (const std::optional<QString> reason = UntrustedReason(status, trust)) {
        log(QStringLiteral("Папка модулей расширения %1 пропущена: %2").arg(folder, *reason));
        return listing;
    }
    // The listing reads its own copy of the descriptor; the one kept opens the files.
    TFileDescriptor copy(dup(handle.Get()));
    // On success fdopendir owns the duplicate, and closedir closes it; on failure copy still owns
    // it and closes it.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(copy.IsOpen() ? fdopendir(copy.Get()) : nullptr, closedir);
    if (!dir) {
        log(QStringLiteral("Папка модулей расширения %1 не читается: %2").arg(folder, ErrorText()));
        return listing;
    }
    copy.Release();  // closed with the listing
    // "." and ".." fail the suffix check; a sub-folder named "x.so" gets through here and is
    // refused in OpenPlugin as not a file.
    while (const dirent* entry = readdir(dir.get())) {
        if (!HasPluginSuffix(entry->d_name))
            continue;
        const std::optional<QString> name = Utf8Name(entry->d_name);
        if (!name) {
            log(QStringLiteral("Модуль расширения %1/%2 пропущен: имя не в кодировке UTF-8")
                    .arg(folder, PrintableName(entry->d_name)));
            continue;
        }
        // The raw bytes are kept for openat; the decoded name serves only for sorting and display.
        listing.Entries.push_back({*name, QByteArray(entry->d_name)});
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names the collation holds equal ("a.so", "A.so") keep one fixed order.
    std::sort(listing.Entries.begin(), listing.Entries.end(),
              [&](const TPluginListing::TEntry& a, const TPluginListing::TEntry& b) {
                  const int order = collator.compare(a.Name, b.Name);
                  // A byte comparison breaks ties, so names the collator holds equal always sort
                  // the same way.
                  return order != 0 ? order < 0 : a.RawName < b.RawName;
              });
    // The folder descriptor joins the listing only here, so every early return gives a listing
    // without one.
    listing.Handle = std::move(handle);
    return listing;
}

std::optional<TFileDescriptor> OpenPlugin(const TPluginListing& listing, const TPluginListing::TEntry& entry,
                                          const TPluginTrust& trust, const std::function<void(const QString&)>& log) {
    // No link is followed, and a pipe under a plug-in's name does not block the start.
    TFileDescriptor file(
        openat(listing.Handle.Get(), entry.RawName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    std::optional<QString> reason;
    if (!file.IsOpen())
        reason = errno == ELOOP ? QStringLiteral("это символическая ссылка")
                                : QStringLiteral("файл недоступен: %1").arg(ErrorText());
    else
        reason = SkipReason(file.Get(), trust);
    if (reason) {
        log(QStringLiteral("Модуль расширения %1 пропущен: %2").arg(listing.PathOf(entry), *reason));
        return std::nullopt;
    }
    return file;
}
