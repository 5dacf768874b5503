// The application object a test program's event loop needs, and waiting on
// its events.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Makes the process's application object unless one exists already (a widget
// test program makes a QApplication first). Never torn down.
inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "desk_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A first base for a fixture whose members start timers or open sockets as
// they are made (a link host starts its clock): Qt needs the application
// object by then, and bases are made before members.
struct TCoreApplicationFirst {
    TCoreApplicationFirst() { EnsureApplication(); }
};

// Serves events until the condition holds or the time is up; true when it held.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
