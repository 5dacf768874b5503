// Which files of the plug-in folder the program may load. A plug-in runs as
// the operator, so a file that another account could have put there or
// changed (a world-writable file or folder, or one owned by someone other
// than root, the operator or the owner of the program) is not loaded; nor
// is anything that is no regular file, or whose name is not UTF-8. The
// rest come in the order of their names, without regard to case, as the
// operator's locale sorts them.
#pragma once

#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <vector>

struct stat;

// The accounts that may own a plug-in and its folder.
struct TPluginTrust {
    std::vector<uid_t> Owners;
};

// Root, the operator and the owner of the running program.
TPluginTrust DefaultPluginTrust();

// Why a file or folder with this status must not be trusted; nothing when it may.
std::optional<QString> UntrustedReason(const struct stat& status, const TPluginTrust& trust);

// The absolute paths of the "*.so" files (any letter case) of the folder,
// without sub-folders, sorted. Each entry left out is reported through log;
// a missing folder gives nothing and reports nothing.
std::vector<QString> PluginFiles(const QString& folder, const TPluginTrust& trust,
                                 const std::function<void(const QString&)>& log);
