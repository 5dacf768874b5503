// Which files of the plug-in folder the program may load. A plug-in runs as
// the operator, so a file that another account could have put there or
// changed (a file or folder writable by all or by its group, or one owned by
// someone other than root, the operator or the owner of the program) is not
// loaded; nor is anything that is no regular file, a symbolic link (it
// could lead out of the checked folder), or a file whose name is not UTF-8.
// The rest come in the order of their names, without regard to case, as the
// operator's locale sorts them.
//
// What is checked is what gets loaded: the folder is opened once and its
// files are opened through it, each checked on its open descriptor, which
// the loader then maps (TDllCache). Swapping a name after the check changes
// nothing.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The accounts that may own a plug-in and its folder.
struct TPluginTrust {
    std::vector<uid_t> Owners;
};

// Root, the operator and the owner of the running program.
TPluginTrust DefaultPluginTrust();

// Why a file or folder with this status must not be trusted; nothing when it may.
std::optional<QString> UntrustedReason(const struct stat& status, const TPluginTrust& trust);

// An open file descriptor, closed with its owner.
class TFileDescriptor {
public:
    TFileDescriptor() = default;
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    ~TFileDescriptor();
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// The plug-in folder, opened and checked: its "*.so" files (any letter case),
// without sub-folders, sorted, to be opened through it.
struct TPluginListing {
    QString Folder;
    TFileDescriptor Handle;
    struct TEntry {
        QString Name;
        QByteArray RawName;
    };
    std::vector<TEntry> Entries;

    QString PathOf(const TEntry& entry) const;
};

// Lists the folder. Each entry left out (and a folder that may not be
// trusted) is reported through log; a missing folder gives nothing and
// reports nothing.
TPluginListing ListPluginFolder(const QString& folder, const TPluginTrust& trust,
                                const std::function<void(const QString&)>& log);

// The entry opened for loading, checked on the open file; nothing, with the
// reason reported through log, when it must not be loaded.
std::optional<TFileDescriptor> OpenPlugin(const TPluginListing& listing, const TPluginListing::TEntry& entry,
                                          const TPluginTrust& trust, const std::function<void(const QString&)>& log);
