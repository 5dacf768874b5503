#include "DeskApplication.h"

#include "ConsoleUtilities.h"

#include <QWidget>

TDeskApplication::TDeskApplication(int& argc, char** argv, IMessageBoxes& boxes)
    : QApplication(argc, argv), boxes_(boxes) {}

bool TDeskApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // No drag or mouse capture may stay active behind the box.
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        ShowUncaughtException(std::current_exception(), boxes_, applicationName());
        return false;
    }
}
