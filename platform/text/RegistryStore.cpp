#include "RegistryStore.h"

#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char16_t kSeparator = u'\\';
// Literals, not QString globals: the store is used by a library's load-time
// constructor, which may run before this file's globals are made.
constexpr char16_t kDefaultValueName[] = u"@";
constexpr char16_t kClassesPath[] = u"Software\\Classes";

QString ValueKey(const QString& name) { return name.isEmpty() ? QString::fromUtf16(kDefaultValueName) : name; }

QString ValueName(const QString& key) { return key == QStringView(kDefaultValueName) ? QString() : key; }

// A name the INI line keeps as it was written: no line break, no "=", no
// blanks around it that reading would trim, nothing that reads as a section
// header or a comment.
bool StorableName(const QString& name) {
    if (name.contains(u'=') || name.contains(u'\n') || name.contains(u'\r') || name != name.trimmed())
        return false;
    return !name.startsWith(u'[') && !name.startsWith(u';') && !name.startsWith(u'#');
}

bool StorablePath(const QString& path) {
    return !path.isEmpty() && !path.contains(u']') && !path.contains(u'\n') && !path.contains(u'\r') &&
           path == path.trimmed() && !path.startsWith(u'[') && !path.startsWith(u';') && !path.startsWith(u'#');
}

// The file's sections and keys, read whole; nothing when it is unreadable.
std::optional<TIniFile> LoadFile(const QString& path) {
    TIniFile ini;
    if (path.isEmpty() || !ini.Load(path))
        return std::nullopt;
    return ini;
}

bool IsBelow(const QString& section, const QString& path) {
    return path.isEmpty() || (section.size() > path.size() && section.startsWith(path, Qt::CaseInsensitive) &&
                              section[path.size()] == kSeparator);
}

bool KeyIn(const TIniFile& ini, const QString& path) {
    if (path.isEmpty() || ini.SectionExists(path))
        return true;
    for (const QString& section : ini.SectionNames())
        if (IsBelow(NormalizedKeyPath(section), path))
            return true;
    return false;
}

// The files to read for a root and the key path within each, in order.
std::vector<std::pair<QString, QString>> Places(TRegistryRoot root, const QString& path) {
    const QString key = NormalizedKeyPath(path);
    if (root != TRegistryRoot::ClassesRoot)
        return {{RegistryFilePath(root), key}};
    const QString base = QString::fromUtf16(kClassesPath);
    const QString classes = key.isEmpty() ? base : base + kSeparator + key;
    return {{RegistryFilePath(TRegistryRoot::CurrentUser), classes},
            {RegistryFilePath(TRegistryRoot::LocalMachine), classes}};
}

// Holds an advisory lock on "<file>.lock" while it lives.
class TFileLock {
public:
    explicit TFileLock(const QString& file) {
        fd_ = open(QFile::encodeName(file + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~TFileLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace

QString RegistryFilePath(TRegistryRoot root) {
    const bool machine = root == TRegistryRoot::LocalMachine;
    const QString set = qEnvironmentVariable(machine ? kMachineRegistryVariable : kUserRegistryVariable);
    if (!set.isEmpty())
        return set;
    if (!machine)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/desktc65/user-registry.ini");
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    return (dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.first()) +
           QStringLiteral("/desktc65/machine-registry.ini");
}

QString NormalizedKeyPath(const QString& path) { return path.split(kSeparator, Qt::SkipEmptyParts).join(kSeparator); }

bool TRegistryStore::KeyExists(TRegistryRoot root, const QString& path) const {
    for (const auto& [file, key] : Places(root, path))
        if (const auto ini = LoadFile(file); ini && KeyIn(*ini, key))
            return true;
    return false;
}

std::optional<QString> TRegistryStore::ReadString(TRegistryRoot root, const QString& path, const QString& name) const {
    for (const auto& [file, key] : Places(root, path))
        if (const auto ini = LoadFile(file))
            if (auto value = ini->ReadValue(key, ValueKey(name)))
                return value;
    return std::nullopt;
}

std::optional<int32_t> TRegistryStore::ReadInteger(TRegistryRoot root, const QString& path, const QString& name) const {
    const auto text = ReadString(root, path, name);
    return text ? ParseIntegerText(*text, {}) : std::nullopt;
}

std::optional<bool> TRegistryStore::ReadBool(TRegistryRoot root, const QString& path, const QString& name) const {
    const auto value = ReadInteger(root, path, name);
    return value ? std::optional<bool>(*value != 0) : std::nullopt;
}

// Names gathered from every file where the key exists (the per-user one
// first); none when the key exists in neither.
std::optional<QStringList> TRegistryStore::NamesInKey(TRegistryRoot root, const QString& path,
                                                      const TNameReader& read) const {
    std::optional<QStringList> names;
    for (const auto& [file, key] : Places(root, path)) {
        const auto ini = LoadFile(file);
        if (!ini || !KeyIn(*ini, key))
            continue;
        if (!names)
            names.emplace();
        for (const QString& name : read(*ini, key))
            if (!names->contains(name, Qt::CaseInsensitive))
                names->append(name);
    }
    return names;
}

std::optional<QStringList> TRegistryStore::ValueNames(TRegistryRoot root, const QString& path) const {
    return NamesInKey(root, path, [](const TIniFile& ini, const QString& key) {
        QStringList names;
        for (const QString& written : ini.KeyNames(key))
            names.append(ValueName(written));
        return names;
    });
}

std::optional<QStringList> TRegistryStore::SubKeyNames(TRegistryRoot root, const QString& path) const {
    return NamesInKey(root, path, [](const TIniFile& ini, const QString& key) {
        const qsizetype skip = key.isEmpty() ? 0 : key.size() + 1;
        QStringList children;
        for (const QString& section : ini.SectionNames()) {
            const QString normal = NormalizedKeyPath(section);
            const QString child = normal.mid(skip).section(kSeparator, 0, 0);
            if (IsBelow(normal, key) && !child.isEmpty())
                children.append(child);
        }
        return children;
    });
}

bool TRegistryStore::WriteString(TRegistryRoot root, const QString& path, const QString& name,
                                 const QString& value) const {
    const QString key = NormalizedKeyPath(path);
    if (!StorablePath(key) || !StorableName(ValueKey(name)))
        return false;
    return Change(root, [&](TIniFile& ini) { return ini.WriteString(key, ValueKey(name), value); });
}

bool TRegistryStore::ReplaceValues(TRegistryRoot root, const QString& path, const TRegistryValues& values) const {
    const QString key = NormalizedKeyPath(path);
    if (!StorablePath(key))
        return false;
    for (const auto& [name, value] : values)
        if (!StorableName(ValueKey(name)))
            return false;
    return Change(root, [&](TIniFile& ini) {
        ini.DeleteSection(key);
        if (!ini.AddSection(key))
            return false;
        for (const auto& [name, value] : values)
            if (!ini.WriteString(key, ValueKey(name), value))
                return false;
        return true;
    });
}

bool TRegistryStore::Change(TRegistryRoot root, const TChange& change) const {
    if (root == TRegistryRoot::ClassesRoot)
        return false;
    const QString file = RegistryFilePath(root);
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    const TFileLock lock(file);
    if (!lock.Held())
        return false;
    auto ini = LoadFile(file);
    return ini && change(*ini) && ini->Save(file);
}
