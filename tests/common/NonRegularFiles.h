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

enum class TNonRegularFile { Fifo, EndlessDevice, Folder };

struct TNonRegularFileCase {
    const char* name;
    const char* tag;  // a word for a file name
    TNonRegularFile kind;
    const char* refusal;  // why the program refuses it, in the operator's words
};

inline constexpr TNonRegularFileCase kNonRegularFiles[] = {
    {"a FIFO with no writer", "fifo", TNonRegularFile::Fifo, "это не обычный файл, а именованный канал"},
    {"a link to /dev/zero", "zero", TNonRegularFile::EndlessDevice, "это не обычный файл, а устройство"},
    {"a folder", "folder", TNonRegularFile::Folder, "это не обычный файл, а папка"},
};

// Puts that kind of file at path (which must not exist); false when it could not.
inline bool MakeNonRegularFile(const QString& path, TNonRegularFile kind) {
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case TNonRegularFile::Fifo: return mkfifo(name.constData(), 0600) == 0;
    case TNonRegularFile::EndlessDevice: return symlink("/dev/zero", name.constData()) == 0;
    case TNonRegularFile::Folder: return mkdir(name.constData(), 0700) == 0;
    }
    return false;
}

// The path still holds what MakeNonRegularFile put there: nothing was written over it.
inline bool IsStillNonRegularFile(const QString& path, TNonRegularFile kind) {
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    switch (kind) {
    case TNonRegularFile::Fifo: return S_ISFIFO(status.st_mode);
    case TNonRegularFile::EndlessDevice:
        return S_ISLNK(status.st_mode) && QFileInfo(path).symLinkTarget() == "/dev/zero";
    case TNonRegularFile::Folder: return S_ISDIR(status.st_mode);
    }
    return false;
}
