// The test plug-in (tests/plugins/TestPlugin.cpp) from a test's side: a copy
// of it under a name of the test's choosing (the name's words say what the
// copy does), and a look into a copy the program loaded: its journal of
// calls, the host it was handed, its busy switch, a hook inside Execute. A test that uses it is
// built with TEST_PLUGIN, the path of the built plug-in.
#pragma once

#include "plugins/ProjectLib.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <dlfcn.h>

// Copies the test plug-in (or the file given) into the folder "TC65" of the
// program folder; the path of the copy. Both get the rights the host trusts
// (writable by their owner only), whatever the umask. Shared with the
// screenshot tools, which have no test framework to fail: a copy that does
// not come about stops the program.
inline QString CopyTestPlugin(const QString& programFolder, const QString& name,
                              const QString& source = QStringLiteral(TEST_PLUGIN)) {
    constexpr auto kTrusted = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther;
    const QString folder = QDir(programFolder).filePath(QStringLiteral("TC65"));
    const QString path = QDir(folder).filePath(name);
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kTrusted) || !QFile::copy(source, path) ||
        !QFile::setPermissions(path, kTrusted))
        qFatal("cannot copy %s to %s", qPrintable(source), qPrintable(path));
    return path;
}

// The copy at the path, once the program has loaded it; an empty journal and
// no host while it is not loaded.
class TPluginProbe {
public:
    explicit TPluginProbe(QString path) : path_(std::move(path)) {}
    bool Loaded() const { return Handle() != nullptr; }
    QStringList Journal() const {
        void* handle = Handle();
        if (!handle)
            return {};
        auto journal = reinterpret_cast<const char* (*)()>(dlsym(handle, "TestPluginJournal"));
        return QString::fromUtf8(journal()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    IProjectHost* Host() const {
        void* handle = Handle();
        return handle ? reinterpret_cast<IProjectHost* (*)()>(dlsym(handle, "TestPluginHost"))() : nullptr;
    }
    void SetBusy(bool busy) const {
        reinterpret_cast<void (*)(int)>(dlsym(Handle(), "TestPluginSetBusy"))(busy ? 1 : 0);
    }
    // Runs the callback in the middle of every Execute of the copy.
    void DuringExecute(void (*callback)(void*), void* context) const {
        using TSetter = void (*)(void (*)(void*), void*);
        reinterpret_cast<TSetter>(dlsym(Handle(), "TestPluginDuringExecute"))(callback, context);
    }

private:
    // The program's copy, never a load of our own.
    void* Handle() const { return dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_NOLOAD); }

    QString path_;
};
