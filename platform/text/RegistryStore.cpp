#include "RegistryStore.h"

#include "IniFile.h"
#include "PlatformTrace.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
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

constexpr char16_t kQuote = u'"';

bool Quoted(QStringView text) { return text.size() >= 2 && text.front() == kQuote && text.back() == kQuote; }

// What the INI line would not keep as it is: white space or a control
// character at either end (readers trim them; Python's configparser trims
// every kind of white space), also inside enclosing quotes, which reading
// takes off such a text. Any other text is written as it stands, quotes
// and all, so a command line such as "prog" "arg" reads as it always did.
bool NeedsQuotes(QStringView text) {
    const auto loose = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    for (;; text = text.mid(1, text.size() - 2)) {
        if (!text.isEmpty() && (loose(text.front()) || loose(text.back())))
            return true;
        if (!Quoted(text))
            return false;
    }
}

QString StoredText(const QString& value) { return NeedsQuotes(value) ? kQuote + value + kQuote : value; }

QString ValueText(const QString& stored) {
    if (!Quoted(stored))
        return stored;
    const QStringView inner = QStringView(stored).mid(1, stored.size() - 2);
    return NeedsQuotes(inner) ? inner.toString() : stored;
}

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

// The file's sections and keys, read whole; nothing when it is unreadable
// or no regular file (then it is never written over either).
std::optional<TIniFile> LoadFile(const QString& path) {
    TIniFile ini;
    QString problem;
    if (path.isEmpty())
        return std::nullopt;
    if (!ini.Load(path, &problem)) {
        qCDebug(lcPlatform) << "registry file refused:" << path << problem;
        return std::nullopt;
    }
    return ini;
}

bool IsBelow(const QString& section, const QString& path) {
    return path.isEmpty() || (section.size() > path.size() && section.startsWith(path, Qt::CaseInsensitive) &&
                              section[path.size()] == kSeparator);
}

bool SamePath(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

TRegistryValues KeyValues(const TIniFile::TValues& written) {
    TRegistryValues values;
    for (const auto& [key, text] : written)
        if (!key.isEmpty())
            values.emplace_back(ValueName(key), ValueText(text));
    return values;
}

// The key at path (normalized) and its subkeys in one file, from one walk
// over its sections; nothing when the file has neither the key nor a key
// below it. A key's values are those of the section written as its path,
// the one that writes change.
std::optional<TRegistryBranch> BranchInFile(const TIniFile& ini, const QString& path) {
    const auto sections = ini.Sections([&](const QString& name) {
        const QString normal = NormalizedKeyPath(name);
        return SamePath(normal, path) || IsBelow(normal, path);
    });
    if (sections.empty() && !path.isEmpty())
        return std::nullopt;
    TRegistryBranch branch;
    QHash<QString, size_t> subKeyPlaces;  // by case-folded name
    const qsizetype skip = path.isEmpty() ? 0 : path.size() + 1;
    for (const TIniFile::TSection& section : sections) {
        const QString normal = NormalizedKeyPath(section.name);
        const QString below = normal.mid(skip);
        TRegistryKey* key = &branch.key;
        if (!below.isEmpty()) {
            const QString child = below.section(kSeparator, 0, 0);
            const QString folded = child.toCaseFolded();
            auto place = subKeyPlaces.constFind(folded);
            if (place == subKeyPlaces.cend()) {
                place = subKeyPlaces.insert(folded, branch.subKeys.size());
                branch.subKeys.push_back({child, {}});
            }
            key = child.size() == below.size() ? &branch.subKeys[*place] : nullptr;
        }
        if (key && section.name == normal)
            key->values = KeyValues(section.values);
    }
    return branch;
}

// The values of from whose names into lacks, added after its own.
void AddMissingValues(TRegistryKey& into, const TRegistryKey& from) {
    QSet<QString> names;
    for (const auto& [name, value] : into.values)
        names.insert(name.toCaseFolded());
    for (const auto& [name, value] : from.values)
        if (!names.contains(name.toCaseFolded()))
            into.values.emplace_back(name, value);
}

void Merge(TRegistryBranch& into, const TRegistryBranch& from) {
    AddMissingValues(into.key, from.key);
    QHash<QString, size_t> places;
    for (size_t i = 0; i < into.subKeys.size(); ++i)
        places.insert(into.subKeys[i].name.toCaseFolded(), i);
    for (const TRegistryKey& subKey : from.subKeys) {
        const auto place = places.constFind(subKey.name.toCaseFolded());
        if (place == places.cend())
            into.subKeys.push_back(subKey);
        else
            AddMissingValues(into.subKeys[*place], subKey);
    }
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

QString NormalizedKeyPath(const QString& path) {
    // Nearly every path is written normalized: that one is kept, not copied.
    if (!path.startsWith(kSeparator) && !path.endsWith(kSeparator) && !path.contains(QStringView(u"\\\\")))
        return path;
    return path.split(kSeparator, Qt::SkipEmptyParts).join(kSeparator);
}

std::optional<QString> TRegistryKey::Value(QStringView wanted) const {
    for (const auto& [name, value] : values)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

bool TRegistryStore::KeyExists(TRegistryRoot root, const QString& path) const {
    return ReadBranch(root, path).has_value();
}

std::optional<QString> TRegistryStore::ReadString(TRegistryRoot root, const QString& path, const QString& name) const {
    for (const auto& [file, key] : Places(root, path))
        if (const auto ini = LoadFile(file))
            if (const auto value = ini->ReadValue(key, ValueKey(name)))
                return ValueText(*value);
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

std::optional<QStringList> TRegistryStore::ValueNames(TRegistryRoot root, const QString& path) const {
    const auto branch = ReadBranch(root, path);
    if (!branch)
        return std::nullopt;
    QStringList names;
    for (const auto& [name, value] : branch->key.values)
        names.append(name);
    return names;
}

std::optional<QStringList> TRegistryStore::SubKeyNames(TRegistryRoot root, const QString& path) const {
    const auto branch = ReadBranch(root, path);
    if (!branch)
        return std::nullopt;
    QStringList names;
    for (const TRegistryKey& subKey : branch->subKeys)
        names.append(subKey.name);
    return names;
}

// The per-user file first: its values and subkeys come before the
// machine-wide file's.
std::optional<TRegistryBranch> TRegistryStore::ReadBranch(TRegistryRoot root, const QString& path) const {
    std::optional<TRegistryBranch> branch;
    for (const auto& [file, key] : Places(root, path)) {
        const auto ini = LoadFile(file);
        auto found = ini ? BranchInFile(*ini, key) : std::nullopt;
        if (found && branch)
            Merge(*branch, *found);
        else if (found)
            branch = std::move(found);
    }
    if (branch)
        branch->key.name = NormalizedKeyPath(path).section(kSeparator, -1);
    return branch;
}

bool TRegistryStore::WriteString(TRegistryRoot root, const QString& path, const QString& name,
                                 const QString& value) const {
    const QString key = NormalizedKeyPath(path);
    if (!StorablePath(key) || !StorableName(ValueKey(name))) {
        qCDebug(lcPlatform) << "registry write refused: the INI line would not keep" << key << name;
        return false;
    }
    return Change(root, [&](TIniFile& ini) { return ini.WriteString(key, ValueKey(name), StoredText(value)); });
}

bool TRegistryStore::ReplaceValues(TRegistryRoot root, const QString& path, const TRegistryValues& values) const {
    const QString key = NormalizedKeyPath(path);
    if (!StorablePath(key)) {
        qCDebug(lcPlatform) << "registry write refused: the INI line would not keep the key path" << key;
        return false;
    }
    TIniFile::TValues stored;
    QHash<QString, size_t> places;  // by case-folded name
    for (const auto& [name, value] : values) {
        const QString written = ValueKey(name);
        if (!StorableName(written)) {
            qCDebug(lcPlatform) << "registry write refused: the INI line would not keep the value name" << name;
            return false;
        }
        const auto place = places.constFind(written.toCaseFolded());
        if (place != places.cend()) {
            stored[*place].second = StoredText(value);
            continue;
        }
        places.insert(written.toCaseFolded(), stored.size());
        stored.emplace_back(written, StoredText(value));
    }
    return Change(root, [&](TIniFile& ini) { return ini.ReplaceSection(key, stored); });
}

bool TRegistryStore::Change(TRegistryRoot root, const TChange& change) const {
    if (root == TRegistryRoot::ClassesRoot) {
        qCDebug(lcPlatform) << "registry write refused: the classes root is read through the other two";
        return false;
    }
    const QString file = RegistryFilePath(root);
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath())) {
        qCDebug(lcPlatform) << "registry write refused: no folder for" << file;
        return false;
    }
    const TFileLock lock(file);
    if (!lock.Held()) {
        qCDebug(lcPlatform) << "registry write refused: the lock on" << file << "is not held";
        return false;
    }
    auto ini = LoadFile(file);
    if (!ini || !change(*ini))
        return false;
    QString problem;
    if (!ini->Save(file, &problem)) {
        qCDebug(lcPlatform) << "registry file not written, left as it was:" << file << problem;
        return false;
    }
    return true;
}
