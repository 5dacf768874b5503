/*
 * Sets up the application object: the Russian locale and Qt's Russian catalogue before any window
 * exists, the program's title as its name, and a notify override that catches any exception
 * escaping event delivery, shows it and lets the event loop go on.
 */
#include "DeskApplication.h"

#include "ConsoleUtilities.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/icons/desktc65.svg")); }

bool InstallQtTranslations(QCoreApplication& app) {
    // "qt_ru" names the catalogues of the modules the program uses.
    auto* translator = new QTranslator(&app);
    // The locale, the prefix "qt" and the separator "_" make the translator look for the Russian
    // "qt" catalogue in Qt's translations folder.
    if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that loaded nothing is deleted at once instead of staying parented to the
        // application.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void UseRussian(QCoreApplication& app) {
    // Set as the default locale, so QLocale objects made later format in Russian whatever the
    // desktop says.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    InstallQtTranslations(app);
}

TDeskApplication::TDeskApplication(int& argc, char** argv, IMessageBoxes& boxes)
    : QApplication(argc, argv), boxes_(boxes) {
    setApplicationName(kProgramTitle);
    UseRussian(*this);  // before any window
}

bool TDeskApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // No drag or mouse capture may stay active behind the box.
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        ShowUncaughtException(std::current_exception(), boxes_);
        // False reports the event as unhandled; the event loop goes on with the next one.
        return false;
    }
}
