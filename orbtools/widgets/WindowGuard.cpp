#include "widgets/WindowGuard.h"

#include "core/OrbTrace.h"
#include "exports/CConventions.h"

#include <QApplication>
#include <QThread>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orb {

namespace {

bool IsMainThread() { return syscall(SYS_gettid) == getpid(); }

// Whether an X display opens, asked of libxcb directly: Qt's own attempt
// ends the process when it fails.
bool XDisplayOpens() {
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool opens = false;
    if (connect && hasError && disconnect) {
        void* connection = connect(nullptr, nullptr);
        opens = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    dlclose(xcb);
    return opens;
}

bool DisplayAnswers() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true;
    return XDisplayOpens();
}

// Keeps this library loaded to the end of the process, so the application
// made here ends with the process: deleting it from the library's unload
// code at exit crashes inside Qt, whose own statics are gone by then.
void StayLoaded() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&StayLoaded), &self) && self.dli_fname)
        dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

QApplication* WindowApplication() {
    if (QCoreApplication* app = QCoreApplication::instance())
        return qobject_cast<QApplication*>(app);
    if (!IsMainThread() || !DisplayAnswers())
        return nullptr;
    static int argc = 1;
    static char name[] = "liborbtools";
    static char* argv[] = {name, nullptr};
    StayLoaded();
    return new QApplication(argc, argv);
}

}  // namespace

bool RunWithWindows(const std::function<void()>& show) {
    QApplication* app = WindowApplication();
    if (!app) {
        qCDebug(lcOrbTools) << "no window shown: no application, and not the main thread or no display";
        return false;
    }
    bool shown = false;
    // No exception may reach the application's event loop.
    const auto guarded = [&] {
        shown = Guarded(false, [&] {
            show();
            return true;
        });
    };
    if (QThread::currentThread() == app->thread())
        guarded();
    else
        QMetaObject::invokeMethod(app, guarded, Qt::BlockingQueuedConnection);
    return shown;
}

}  // namespace orb
