#include "plugins/DllCache.h"

#include <QFile>

#include <dlfcn.h>

void* TDllCache::LoadCachedDll(const QString& path, QString& error) {
    for (const auto& [name, handle] : modules_)
        if (name == path)
            return handle;
    // Every symbol resolved now, so a plug-in with a missing one fails here
    // and not in the middle of a click; its symbols stay its own.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        error = text ? QString::fromLocal8Bit(text) : QStringLiteral("не загружается");
        return nullptr;
    }
    modules_.emplace_back(path, handle);
    return handle;
}

void* TDllCache::GetDllProc(const QString& path, const char* procName, QString& error) {
    void* handle = LoadCachedDll(path, error);
    if (!handle)
        return nullptr;
    dlerror();
    void* address = dlsym(handle, procName);
    if (!address)
        error = QStringLiteral("нет функции %1").arg(QLatin1String(procName));
    return address;
}
