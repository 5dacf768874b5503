// Shared objects loaded once and kept: a plug-in is loaded the first time it
// is asked for and stays loaded for the whole run, also after its interface
// has been released, because code of it may still be referenced (a queued
// call, a thread it left running). The cache is keyed by the path exactly as
// it was given.
//
// A module is loaded from the file already opened and checked, through its
// descriptor (/proc/self/fd/N), never by opening the path again. Like the
// module, the descriptor is never closed, not even with the cache: the
// dynamic loader knows the module by that name, and a number given back and
// reused would make it hand out the old module for another file.
#pragma once

#include "plugins/PluginFolder.h"

#include <QString>

#include <vector>

class TDllCache {
public:
    // The module at the path, loaded from the open file unless the path was
    // loaded before; or null and dlerror's text.
    void* LoadCachedDll(const QString& path, TFileDescriptor file, QString& error);
    // The address of the module's export, or null and the reason.
    void* GetDllProc(const QString& path, TFileDescriptor file, const char* procName, QString& error);

private:
    struct TModule {
        QString Path;
        void* Handle = nullptr;
    };
    std::vector<TModule> modules_;
};
