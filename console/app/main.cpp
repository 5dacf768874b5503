// desktc65: the operator program. Its settings ("Configurators.ini"), the
// documentation ("Doc") and the configurators of other station types lie
// next to the executable.
#include "DeskSettings.h"
#include "export/DialogFolder.h"
#include "mainwin/DeskApplication.h"
#include "mainwin/DeskMainForm.h"

#include <QPlainTextEdit>  // before the platform widgets, which keep a pointer to one

#include "widgets/QtMessageBoxes.h"

int main(int argc, char** argv) {
    TQtMessageBoxes exceptionBoxes;
    TDeskApplication app(argc, argv, exceptionBoxes);

    TDeskServices services;
    services.ProgramFolder = QCoreApplication::applicationDirPath();
    services.Arguments = app.arguments().mid(1);
    UseDialogFolderSettings(DeskSettingsPath(services.ProgramFolder));
    TDeskMainForm window(std::move(services));
    // The main window is the program: once its close has gone through, the
    // program ends. Qt's own end at the last window would first try to close
    // every other window and give up for good when one refuses, as the
    // dial-up wait window does (only its cancel closes it) in the moment it
    // stays after the close has hung up a line.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&window, &TDeskMainForm::Closed, &app, [] { QCoreApplication::exit(0); });
    window.show();
    return app.exec();
}
