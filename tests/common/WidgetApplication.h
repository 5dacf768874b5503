// The one QApplication of a widget test program.
#pragma once

#include "ModalDialogs.h"

#include <QApplication>

// Made on first use and never torn down: Qt's font caches do not survive
// being destroyed during static destruction.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "desk_widget_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        CloseModalsLeftOpen();
        return made;
    }();
    return *app;
}

// A first base for a widget fixture whose members are windows or start
// timers as they are made: bases are made before members, so the
// application object is there by then.
struct TApplicationFirst {
    TApplicationFirst() { App(); }
};
