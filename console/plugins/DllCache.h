// Shared objects loaded once and kept: a plug-in is loaded by its absolute
// path the first time it is asked for and stays loaded for the whole run,
// also after its interface has been released, because code of it may still
// be referenced (a queued call, a thread it left running). The cache is
// keyed by the path exactly as it was given.
#pragma once

#include <QString>

#include <utility>
#include <vector>

class TDllCache {
public:
    // The module handle, or null and dlerror's text.
    void* LoadCachedDll(const QString& path, QString& error);
    // The address of the export, or null and the reason.
    void* GetDllProc(const QString& path, const char* procName, QString& error);

private:
    std::vector<std::pair<QString, void*>> modules_;
};
