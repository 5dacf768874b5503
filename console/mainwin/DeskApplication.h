// The application object of the program: an exception that escapes an event
// handler is shown in an error box (nothing for the silent abort) and the
// program goes on, instead of ending the process. It carries the program's
// title and speaks Russian, Qt's own texts included.
#pragma once

#include "MessageBoxes.h"

#include <QApplication>
#include <QIcon>

// Loads Qt's Russian catalogue (standard buttons, file dialogs, context
// menus, socket errors) into the application; false, and Qt's English
// texts, when the catalogue is not installed.
bool InstallQtTranslations(QCoreApplication& app);

// The program's language and locale: Russian for the program's own
// formatting (numbers with the decimal comma, dates as dd.MM.yyyy, times
// as HH:mm:ss) and Qt's catalogue for Qt's texts. The desktop's locale
// plays no part.
void UseRussian(QCoreApplication& app);

// The program's own icon (a drawing in the resources).
QIcon ProgramIcon();

inline const QString kProgramTitle = QStringLiteral("Оперативный сбор Tessor ТС65, Tessor ТС65i, QXR-TC65");

class TDeskApplication : public QApplication {
public:
    // The application's name is the program's title. No display name is set:
    // the window system would append it to every window's title, so a box
    // titled "Ошибка" would be cut down to its first letters.
    TDeskApplication(int& argc, char** argv, IMessageBoxes& boxes);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    IMessageBoxes& boxes_;
};
