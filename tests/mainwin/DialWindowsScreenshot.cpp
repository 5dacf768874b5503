// Pictures of the dial-up windows over the main window, for looking at them
// as an operator does, under a display with a window manager: the attempt
// window a minute into its second attempt, the wait window while a line is
// hung up, while the modem is initialised and after its cancel. Each is a
// picture of the whole screen in the folder given (default /tmp/desk-shots):
//   xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'openbox & build/tests/mainwin/dialwindows-screenshot DIR'
#include "MainWinTestSupport.h"
#include "ScreenPictures.h"

#include <QDir>

namespace {

QString shotFolder;

void Shot(const QString& name) { SaveScreen(shotFolder, name + QStringLiteral(".png")); }

}  // namespace

int main(int argc, char** argv) {
    shotFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/desk-shots");
    QDir().mkpath(shotFolder);
    TScriptedMessageBoxes unused;
    int fakeArgc = 1;
    TDeskApplication app(fakeArgc, argv, unused);

    TProgramFolder folder;
    folder.WriteSampleTables();
    folder.WriteIni("[Others]\nGlobalPortTyp=0\n");
    TMemoryPasswordStore passwords;
    TDeskServices services;
    services.ProgramFolder = folder.Path();
    services.Passwords = &passwords;
    services.StartTimer = false;
    TDeskMainForm window(std::move(services));
    window.show();

    TDialWindowsLogic& windows = window.DialWindows();
    windows.ShowAttemptWindow(2, 4, 200);
    TAttemptView view = windows.Attempt();
    view.GaugeProgress = 60;
    window.DialWindowsUi().UpdateAttemptWindow(view);
    Shot(QStringLiteral("dial-attempt"));
    windows.CloseAttemptWindow();

    windows.ShowWaitWindow(QStringLiteral("Модем положить трубку"), false);
    Shot(QStringLiteral("dial-wait-hang-up"));
    windows.CloseWaitWindow();
    windows.ShowWaitWindow(QStringLiteral("Инициализация модема"), true);
    Shot(QStringLiteral("dial-wait-init"));
    windows.WaitCancel();
    Shot(QStringLiteral("dial-wait-cancelled"));
    windows.CloseWaitWindow();
    window.Host().State().LinkAbort = false;
    return ScreenPicturesStatus();
}
