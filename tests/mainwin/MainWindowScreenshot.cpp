// A tour of the program for looking at it as an operator does, under a
// display with a window manager: the first start with its password dialog,
// each built window with the side bar, the windows tiled both ways and
// cascaded, the events' interval dialog, a question box and the menu
// "Инструменты" open with the test plug-in's buttons. Each step is a picture of the whole
// screen, frames included, in the folder given (default /tmp/desk-shots):
//   xvfb-run -a -s "-screen 0 1400x1050x24" sh -c 'openbox & build/tests/mainwin/mainwin-screenshot DIR'
// The station tables reach tc65sim, started here in its own process.
#include "MainWinTestSupport.h"
#include "ScreenPictures.h"

#include "SimProcess.h"
#include "TestPlugin.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

QString shotFolder;

void Shot(const QString& name) { SaveScreen(shotFolder, name + QStringLiteral(".png")); }

// Pictures the next modal dialog once it is up, then closes it with the
// button whose text is given (accepts it when none is).
void ShotNextDialog(const QString& name, const QString& button = QString(), int triesLeft = 300) {
    QTimer::singleShot(20, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                ShotNextDialog(name, button, triesLeft - 1);
            return;
        }
        Shot(name);
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (!button.isEmpty() && b->text().remove('&') == button) {
                b->click();
                return;
            }
        if (auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("btnOk")))
            ok->click();
        else
            dialog->accept();
    });
}

}  // namespace

int main(int argc, char** argv) {
    shotFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/desk-shots");
    QDir().mkpath(shotFolder);
    TScriptedMessageBoxes unused;
    int fakeArgc = 1;
    TDeskApplication app(fakeArgc, argv, unused);

    TSimProcess sim;
    QString error;
    const QByteArray scenario = R"({"station": {"address": "1AAA", "netId": 1, "type": 10},
                                    "controller": {"password": 5907, "params": {"35": "3.10.1"}}})";
    if (!sim.Start(TSimProcess::Program(QStringLiteral(TC65SIM_PATH)), {"--tcp", "0"}, scenario, error)) {
        std::fprintf(stderr, "tc65sim: %s\n", qPrintable(error));
        return 1;
    }
    TProgramFolder folder;
    folder.WriteSampleTables(QStringLiteral("127.0.0.1"), sim.Port());
    folder.WriteIni("[Others]\nGlobalPortTyp=4\nAsunoMode=1\n");  // no saved place: the first start
    CopyTestPlugin(folder.Path(), QStringLiteral("Сервис.so"));

    TMemoryPasswordStore passwords;
    TDeskServices services;
    services.ProgramFolder = folder.Path();
    services.Arguments = {QStringLiteral("1")};
    services.Passwords = &passwords;
    TDeskMainForm window(std::move(services));
    window.show();
    ShotNextDialog(QStringLiteral("01-first-start"));
    window.StartTimerTimer();
    Shot(QStringLiteral("02-main-window"));

    window.Command(QStringLiteral("N10"))->trigger();
    Shot(QStringLiteral("03-date-time"));
    window.Command(QStringLiteral("dxBarButtonParams"))->trigger();
    Shot(QStringLiteral("04-parameters"));
    ShotNextDialog(QStringLiteral("05-events-interval"));
    window.Command(QStringLiteral("dxBarButtonRegAll"))->trigger();
    Shot(QStringLiteral("06-events"));
    window.Command(QStringLiteral("dxBarButtonAsunoShedule"))->trigger();
    Shot(QStringLiteral("07-schedule"));

    window.Command(QStringLiteral("N30"))->trigger();
    Shot(QStringLiteral("08-tiled-top-to-bottom"));
    window.Command(QStringLiteral("dxBarButton35"))->trigger();
    Shot(QStringLiteral("09-tiled-left-to-right"));
    window.Command(QStringLiteral("N29"))->trigger();
    Shot(QStringLiteral("10-cascaded"));

    ShotNextDialog(QStringLiteral("11-question"), QStringLiteral("Нет"));
    window.Command(QStringLiteral("dxBarButtonReboot"))->trigger();
    ShotNextDialog(QStringLiteral("11b-refresh-dialog"));
    window.Command(QStringLiteral("dxBarLargeButton3"))->trigger();  // "Обновить" on the active child
    window.LinkUi().SetStatusText(QStringLiteral("Форма не поддерживает эту операцию"));
    Shot(QStringLiteral("12-after-refresh"));

    window.Command(QStringLiteral("N30"))->trigger();
    QMenu* tools = window.Menu(TMenuId::Tools);
    const QRect toolsItem = window.menuBar()->actionGeometry(tools->menuAction());
    tools->popup(window.menuBar()->mapToGlobal(toolsItem.bottomLeft()));
    Shot(QStringLiteral("13-tools-menu"));
    tools->hide();
    window.close();
    return 0;
}
