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
    window.show();
    return app.exec();
}
