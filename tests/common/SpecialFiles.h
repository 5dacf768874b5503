// Something other than a regular file where a program expects one: a FIFO
// with no writer (an open waits for ever), a link to /dev/zero (a read never
// ends) and a folder. Tests put one in a file's place and check that the
// program refuses it promptly and writes nothing over it.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

enum class TSpecialFile { Fifo, EndlessDevice, Folder };

struct TSpecialFileCase {
    const char* name;
    const char* tag;  // a word for a file name
    TSpecialFile kind;
};

inline constexpr TSpecialFileCase kSpecialFiles[] = {
    {"a FIFO with no writer", "fifo", TSpecialFile::Fifo},
    {"a link to /dev/zero", "zero", TSpecialFile::EndlessDevice},
    {"a folder", "folder", TSpecialFile::Folder},
};

// Puts the special file at path (which must not exist); false when it could not.
inline bool MakeSpecialFile(const QString& path, TSpecialFile kind) {
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case TSpecialFile::Fifo: return mkfifo(name.constData(), 0600) == 0;
    case TSpecialFile::EndlessDevice: return symlink("/dev/zero", name.constData()) == 0;
    case TSpecialFile::Folder: return mkdir(name.constData(), 0700) == 0;
    }
    return false;
}

// The path still holds the special file put there: nothing was written over it.
inline bool IsStillSpecialFile(const QString& path, TSpecialFile kind) {
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    switch (kind) {
    case TSpecialFile::Fifo: return S_ISFIFO(status.st_mode);
    case TSpecialFile::EndlessDevice: return S_ISLNK(status.st_mode) && QFileInfo(path).symLinkTarget() == "/dev/zero";
    case TSpecialFile::Folder: return S_ISDIR(status.st_mode);
    }
    return false;
}
