// Exports that find, start and restart the family's COM server and the
// database server.
#include "OrbTools.h"
#include "core/ServerControl.h"
#include "exports/CConventions.h"

using namespace orb;

extern "C" {

// ComServerCommandLine gives nothing when the registry key is missing, and then the export is
// false with text and needed left alone. Otherwise TextOut writes the command line whole or not at
// all and reports its size through needed.
ORB_API bool GetOrbelineComServerFileName(char* text, int32_t size, int32_t* needed) noexcept {
    return Guarded(false, [&] {
        const auto commandLine = ComServerCommandLine();
        return commandLine && TextOut(*commandLine, text, size, needed);
    });
}

ORB_API int32_t IsOrbelineComServerRunning(void) noexcept {
    // The process id from ComServerProcess is also the running test, with 0 for no server;
    // Guarded's first argument supplies that same 0 on failure.
    return Guarded(0, [] { return ComServerProcess(); });
}

ORB_API bool RestartOrbelineComServer(void) noexcept {
    // kComServerStopLimit bounds the wait for the old server to end before the program is started
    // again.
    return Guarded(false, [] { return RestartComServer(kComServerStopLimit); });
}

ORB_API bool IsIBServerRunning(void) noexcept {
    return Guarded(false, [] { return DatabaseServerRunning(); });
}

ORB_API bool StartIbServer(void) noexcept {
    return Guarded(false, [] { return StartDatabaseServer(); });
}

}  // extern "C"
