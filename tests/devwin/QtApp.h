// One QApplication for the widget tests of a test program.
#pragma once

#include <QApplication>

inline void EnsureWidgetApplication() {
    static int argc = 1;
    static char name[] = "devwin-tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}
