#include "plugins/DllCache.h"

#include <dlfcn.h>

#include <string>

void* TDllCache::LoadCachedDll(const QString& path, TFileDescriptor file, QString& error) {
    for (const TModule& module : modules_)
        if (module.Path == path)
            return module.Handle;
    const std::string name = "/proc/self/fd/" + std::to_string(file.Get());
    // The same file loaded before (through another descriptor, which stays
    // open) is found by the loader and known by that name: this descriptor
    // can go.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle) {
        // Every symbol resolved now, so a plug-in with a missing one fails
        // here and not in the middle of a click; its symbols stay its own.
        handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* text = dlerror();
            error = text ? QString::fromLocal8Bit(text) : QStringLiteral("не загружается");
            return nullptr;
        }
        file.Release();
    }
    modules_.push_back({path, handle});
    return handle;
}

void* TDllCache::GetDllProc(const QString& path, TFileDescriptor file, const char* procName, QString& error) {
    void* handle = LoadCachedDll(path, std::move(file), error);
    if (!handle)
        return nullptr;
    dlerror();
    void* address = dlsym(handle, procName);
    if (!address)
        error = QStringLiteral("нет функции %1").arg(QLatin1String(procName));
    return address;
}
