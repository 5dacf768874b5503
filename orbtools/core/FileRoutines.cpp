/*
 * Wraps POSIX file calls: a stat-only size check, range tests of attribute values, an instance
 * lock and the version file read. InstanceNameTaken takes a folder from InstanceFolder and builds
 * an escaped file name with InstanceFileName. It holds an flock on that file and keeps the
 * descriptor open, so the lock lasts as long as the process. ReadVersionFile reads the file named
 * by ProgramVersionFilePath under a size cap and picks the requested keys out of one INI section.
 */
#include "core/FileRoutines.h"

#include "IniFile.h"
#include "WholeFile.h"
#include "core/Utf8Text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace orb {

namespace {

struct TRange {
    int32_t first;
    int32_t last;
};

bool InRanges(int32_t value, std::initializer_list<TRange> ranges) {
    // Both ends of each range are included.
    for (const TRange& range : ranges)
        if (value >= range.first && value <= range.last)
            return true;
    return false;
}

constexpr char kVersionSection[] = "StringFileInfo\\041904E3";
constexpr qint64 kMaxVersionFileSize = 1 << 20;

bool IsOwnPrivateFolder(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link under the folder's name is refused. The
    // folder must belong to this user and grant nothing to group or others.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR when it is a folder of this user's; else a 0700 folder
// of this user's in the temporary folder (one that someone else made first,
// or made open to others, is not used).
std::optional<std::string> InstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat info {};
        if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid())
            return std::string(runtime);
    }
    const char* temporary = std::getenv("TMPDIR");
    const std::string folder =
        std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/orbtools-" + std::to_string(getuid());
    // An existing folder is accepted here and judged by IsOwnPrivateFolder below, so a folder left
    // by an earlier run is reused.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    return IsOwnPrivateFolder(folder) ? std::optional<std::string>(folder) : std::nullopt;
}

// One file name for any instance name: "/", "%" and control characters are
// written as %XX, and the prefix keeps "." and ".." from being names.
std::string InstanceFileName(std::string_view name) {
    std::string file = "orbtools-instance-";
    for (const char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        // Bytes of 0x80 and above are kept, so UTF-8 names stay readable; "a/b" becomes
        // orbtools-instance-a%2Fb.lock.
        if (c == '/' || c == '%' || byte < 0x20 || byte == 0x7F) {
            // Room for '%', two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            file += escaped;
        } else {
            file += c;
        }
    }
    return file + ".lock";
}

}  // namespace

std::optional<int64_t> RegularFileSize(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<int64_t>(info.st_size);
}

bool IsFileAttribute(int32_t attr) {
    return InRanges(attr, {{0, 7}, {32, 39}, {128, 128}, {256, 263}, {2048, 2055}, {4096, 4103}});
}

bool IsFolderAttribute(int32_t attr) {
    // Each folder range is the matching file range plus 16.
    return InRanges(attr, {{16, 23}, {48, 55}, {144, 144}, {272, 279}, {2064, 2071}, {4112, 4119}});
}

std::optional<bool> InstanceNameTaken(std::string_view name) {
    const std::optional<std::string> folder = InstanceFolder();
    const std::string file = InstanceFileName(name);
    // The limit applies to the file name alone, and escaping can triple a byte.
    if (!folder || file.size() > NAME_MAX)
        return std::nullopt;
    const std::string path = *folder + '/' + file;
    // Close-on-exec: a child process must not keep the name after we end.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // O_NOFOLLOW makes open fail on a symbolic link at the path, and that failure ends here with
    // nothing.
    if (fd < 0)
        return std::nullopt;
    // flock locks belong to the open file description. A second call for the same name in this
    // process opens a new description and so reports true.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false;  // held from now on: the descriptor stays open until the process ends
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK)
        return true;
    return std::nullopt;
}

std::optional<std::string> RuntimeFolder() { return InstanceFolder(); }

std::string ProgramVersionFilePath() {
    char program[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from the returned length. On failure
    // the empty path makes ReadVersionFile give nothing.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return {};
    return std::string(program, static_cast<size_t>(length)) + ".version";
}

std::optional<std::map<std::string, std::string>> ReadVersionFile(const std::string& path,
                                                                  const std::vector<std::string>& names) {
    if (path.empty())
        return std::nullopt;
    const TFileRead read = ReadWholeFile(QString::fromStdString(path), kMaxVersionFileSize);
    if (!read.Succeeded() || !IsUtf8(std::string_view(read.Bytes.constData(), size_t(read.Bytes.size()))))
        return std::nullopt;
    TIniFile ini;
    ini.Parse(read.Bytes);
    const QString section = QString::fromLatin1(kVersionSection);
    std::map<std::string, std::string> entries;
    // Names the section does not have are left out, so the map may be empty.
    for (const std::string& name : names)
        if (const std::optional<QString> value = ini.ReadValue(section, QString::fromStdString(name)))
            entries[name] = value->toStdString();
    return entries;
}

}  // namespace orb
