// The application object of the program: an exception that escapes an event
// handler is shown in an error box (nothing for the silent abort) and the
// program goes on, instead of ending the process.
#pragma once

#include "MessageBoxes.h"

#include <QApplication>

class TDeskApplication : public QApplication {
public:
    TDeskApplication(int& argc, char** argv, IMessageBoxes& boxes);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    IMessageBoxes& boxes_;
};
