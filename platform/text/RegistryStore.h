// A key/value store with the registry's key paths, kept in two INI files:
// one machine-wide (HKEY_LOCAL_MACHINE) and one per user (HKEY_CURRENT_USER).
// HKEY_CLASSES_ROOT reads "Software\Classes" of the per-user file, then of
// the machine-wide one.
//
// A key path is an INI section ("Software\K&V\Orbeline2000\BLD"); a section
// without lines is a key too, and a key's subkeys are the sections one level
// below it, also those only implied by a deeper section. Names compare
// without regard to case; the key's default (unnamed) value is "@"; integers
// are decimal, Booleans 0/1; value names come in file order.
//
// A string comes back byte for byte. The INI line drops blanks around a
// value, so a value with white space or a control character at either end
// (also inside enclosing double quotes) is written between double quotes,
// and a value read as double quotes around such a text is that text. Any
// other value is written and read as it stands, quotes and all: a file
// written by hand reads as it always did, but for blanks quoted on purpose.
//
// Every call reads the file anew, once, and walks it once. A write reads,
// changes and rewrites the file whole (temporary file renamed over it once
// all of it went in) while holding an advisory lock on a side file, so two
// writing processes lose nothing, a reader never sees half a file and a
// full disk leaves the file as it was. A file that is not a regular one
// (a FIFO, a link to a device) reads as missing and is never written; the
// trace says why.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TIniFile;

enum class TRegistryRoot { LocalMachine, CurrentUser, ClassesRoot };

// The files behind the roots: the environment variable's path when set,
// else under the XDG configuration folders.
inline constexpr char kMachineRegistryVariable[] = "DESK_MACHINE_REGISTRY";
inline constexpr char kUserRegistryVariable[] = "DESK_USER_REGISTRY";
QString RegistryFilePath(TRegistryRoot root);

// "\a\\b\" and "a\b" are the same key path "a\b".
QString NormalizedKeyPath(const QString& path);

using TRegistryValues = std::vector<std::pair<QString, QString>>;

// A key's values in file order, the default value named "".
struct TRegistryKey {
    QString name;  // as first written
    TRegistryValues values;
    // The value of that name (compared without regard to case), if any.
    std::optional<QString> Value(QStringView name) const;
};

// A key and its subkeys (in file order), each with its values, as one
// reading finds them.
struct TRegistryBranch {
    TRegistryKey key;
    std::vector<TRegistryKey> subKeys;
};

class TRegistryStore {
public:
    bool KeyExists(TRegistryRoot root, const QString& path) const;
    // The value's text; nothing when the key or the value is missing. An
    // empty name is the key's default value.
    std::optional<QString> ReadString(TRegistryRoot root, const QString& path, const QString& name) const;
    std::optional<int32_t> ReadInteger(TRegistryRoot root, const QString& path, const QString& name) const;
    std::optional<bool> ReadBool(TRegistryRoot root, const QString& path, const QString& name) const;
    // Value names in file order (the default value as ""), nothing when the
    // key is missing.
    std::optional<QStringList> ValueNames(TRegistryRoot root, const QString& path) const;
    // Subkey names (as first written), nothing when the key is missing.
    std::optional<QStringList> SubKeyNames(TRegistryRoot root, const QString& path) const;
    // The key's values and its subkeys' (the per-user file's first, for
    // HKEY_CLASSES_ROOT); nothing when the key is missing.
    std::optional<TRegistryBranch> ReadBranch(TRegistryRoot root, const QString& path) const;

    // Writes create the key. False when the file cannot be written, for
    // HKEY_CLASSES_ROOT (read only here), and for a name or text that the
    // file could not keep (line breaks, "=" or a leading "[" in a name).
    bool WriteString(TRegistryRoot root, const QString& path, const QString& name, const QString& value) const;
    // The key's values replaced by these in one rewrite: either all are
    // stored or the file is left as it was. Of values of one name, the last
    // is kept.
    bool ReplaceValues(TRegistryRoot root, const QString& path, const TRegistryValues& values) const;

private:
    using TChange = std::function<bool(TIniFile&)>;
    bool Change(TRegistryRoot root, const TChange& change) const;
};
