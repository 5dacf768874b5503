// A tour of the program for looking at it as an operator does, under a
// display with a window manager: the first start with its password dialog,
// each built window with the side bar, windows of fixed size over the
// maximised parameter window, the packet log, the station dialog, the
// windows tiled both ways and cascaded, the events' interval dialog, a
// question box, the menu "Инструменты" open with the test plug-in's
// buttons; then, the main window maximised, five windows tiled both ways,
// ten cascaded, the quick stand with its "Данные записаны." box, the
// schedule maximised with the year chart, the time-server name refused,
// the station dialog's database error and an exception box; and a start
// with a saved size larger than the screen. Each step is a picture of the
// whole screen, frames included, in the folder given (default
// /tmp/desk-shots); a small screen is "-screen 0 1024x768x24":
//   xvfb-run -a -s "-screen 0 1400x1050x24" sh -c 'openbox & build/tests/mainwin/mainwin-screenshot DIR'
// The station tables reach tc65sim, started here in its own process.
#include "MainWinTestSupport.h"
#include "ScreenPictures.h"

#include "SimProcess.h"
#include "TestPlugin.h"

#include "lighting/AsunoSheduleForm.h"
#include "params/ParamsForm.h"
#include "params/TimeServersForm.h"
#include "service/QuickStandForm.h"
#include "widgets/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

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

template <typename T>
T* Modal() {
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// The parameter window's time-server editor with its "Новый сервер" dialog
// over it and the name typed there refused by OK (which has the focus, as
// when the operator clicks it): a picture of the error box over the two,
// which stay above the main window, and, when named, one of the dialog once
// the box is closed; then all three are closed.
void ShotRefusedServerName(TParamsForm2& params, const QString& name, const QString& boxShot,
                           const QString& afterBoxShot = QString()) {
    QTimer::singleShot(500, [=] {
        auto* editor = Modal<TTimeServersForm>();
        if (!editor)
            return;
        QTimer::singleShot(500, [=] {
            auto* add = Modal<TAddTimeServerForm>();
            auto* ok = add ? add->findChild<QAbstractButton*>(QStringLiteral("OkButton")) : nullptr;
            if (!ok)
                return;
            add->eServer->setText(name);
            ok->setFocus();
            QTimer::singleShot(800, [=] {
                Shot(boxShot);
                if (auto* box = Modal<QMessageBox>())
                    box->accept();
                QTimer::singleShot(300, [=] {
                    if (!afterBoxShot.isEmpty())
                        Shot(afterBoxShot);
                    add->reject();
                    QTimer::singleShot(100, [editor] { editor->reject(); });
                });
            });
            ok->click();  // refused with the error box
        });
        editor->AddClicked();
    });
    params.Delegate().Factory(TValueEditorKind::TimeServers)->Execute();
}

void Run(TDeskMainForm& window, const char* command) { window.Command(QString::fromLatin1(command))->trigger(); }

// The window of the active child, when it is of the type given (the frame
// may still hold closed windows not yet deleted).
template <typename T>
T* ActiveWindow(TDeskMainForm& window) {
    QMdiSubWindow* child = window.MdiArea()->activeSubWindow();
    return child ? qobject_cast<T*>(child->widget()) : nullptr;
}

// Opens a window and maximises it in the frame.
void ShotMaximised(TDeskMainForm& window, const char* command, const QString& name) {
    Run(window, command);
    if (QMdiSubWindow* child = window.MdiArea()->activeSubWindow())
        child->showMaximized();
    Shot(name);
}

// The main window maximised, as on a small screen: five ordinary windows
// tiled both ways, ten cascaded, the quick stand, the schedule maximised,
// the stand's "Данные записаны." box and the year chart.
void ShotTheWindowsMaximised(TDeskMainForm& window) {
    window.showMaximized();
    Run(window, "N34");
    const char* five[] = {"N10", "dxBarButtonParams", "dxBarButtonRegAll", "dxbChannelsState", "dxBarButtonDiscretsIn"};
    for (const char* command : five) {
        if (QByteArray(command) == "dxBarButtonRegAll")
            ShotNextDialog(QStringLiteral("15-interval"));  // the events' interval, accepted
        Run(window, command);
    }
    Run(window, "N30");
    Shot(QStringLiteral("15-five-top-to-bottom"));
    Run(window, "dxBarButton35");
    Shot(QStringLiteral("16-five-left-to-right"));
    const char* fiveMore[] = {"dxBarButtonDiscretsOut", "dxBarButtonAtCommand", "dxBarButtonAsunoShedule",
                              "dxBarButtonChangePassword", "dxBarButtonTrend29"};
    for (const char* command : fiveMore)
        Run(window, command);
    Run(window, "N29");
    Shot(QStringLiteral("17-ten-cascaded"));
    Run(window, "N34");

    // A window of fixed size: no maximise button, it fits the frame itself.
    Run(window, "dxbQuickStand");
    Shot(QStringLiteral("18-quick-stand"));
    if (auto* stand = ActiveWindow<TQuickStandForm>(window)) {
        ShotNextDialog(QStringLiteral("19-data-written"));
        stand->Button(2, 1)->click();
    }
    Run(window, "N34");
    ShotMaximised(window, "dxBarButtonAsunoShedule", QStringLiteral("20-schedule-maximised"));
    if (auto* schedule = ActiveWindow<TAsunoSheduleForm>(window)) {
        schedule->findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"))->click();  // "Расписание на год"
        schedule->findChild<QAbstractButton*>(QStringLiteral("SpeedButton7"))->click();  // "Состояние АСУНО за год"
        Shot(QStringLiteral("21-year-chart"));
    }
    Run(window, "N34");
}

// The time-server name with ";" refused: once its error box is closed, the
// name field has the focus again.
void ShotTimeServerNameRefused(TDeskMainForm& window) {
    Run(window, "dxBarButtonParams");
    if (auto* params = ActiveWindow<TParamsForm2>(window))
        ShotRefusedServerName(*params, QStringLiteral("ntp;1"), QStringLiteral("22-time-server-name-refused"),
                              QStringLiteral("22b-time-server-name-field-again"));
    Run(window, "N34");
}

// The station dialog over tables it cannot read, and an exception that
// reaches the event loop: both boxes are captioned "Ошибка".
void ShotErrorBoxes(TDeskMainForm& window, const TProgramFolder& folder) {
    const QString tables = folder.Data();
    const QString away = tables + QStringLiteral(".away");
    if (QDir().rename(tables, away)) {
        ShotNextDialog(QStringLiteral("23-station-database-error"));
        Run(window, "dxBarButton63");
        QDir().rename(away, tables);
    }
    ShotNextDialog(QStringLiteral("24-uncaught-exception"));
    QTimer::singleShot(0, [] { throw std::runtime_error("Нарушение доступа по адресу 0000"); });
    WaitUntil([] { return false; }, 1500);
}

}  // namespace

int main(int argc, char** argv) {
    shotFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/desk-shots");
    QDir().mkpath(shotFolder);
    // The program's own box for an exception that reaches the event loop.
    TQtMessageBoxes exceptionBoxes;
    int fakeArgc = 1;
    TDeskApplication app(fakeArgc, argv, exceptionBoxes);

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
    // Windows of fixed size opened over the maximised parameter window; a
    // box that refuses one is pictured and closed.
    const char* fixedWindows[][2] = {{"dxBarButtonChangePassword", "04a-password-change"},
                                     {"dxBarButtonDiscretsIn", "04b-discrete-inputs"},
                                     {"dxbChannelsState", "04c-channels"},
                                     {"dxBarButtonTrend29", "04d-trend"},
                                     {"dxBarButtonUpgrade", "04e-userware-update"}};
    for (const auto& [command, shot] : fixedWindows) {
        ShotNextDialog(QString::fromLatin1(shot) + QStringLiteral("-box"), QString(), 25);
        window.Command(QString::fromLatin1(command))->trigger();
        Shot(QString::fromLatin1(shot));
    }
    // The packet log opens over the frame of child windows and stays above
    // the main window when that is clicked.
    window.Command(QStringLiteral("dxBarButton81"))->trigger();
    Shot(QStringLiteral("04f-packet-log"));
    window.activateWindow();
    window.raise();
    QApplication::processEvents();
    Shot(QStringLiteral("04g-packet-log-after-main-window-raised"));
    window.findChild<QWidget*>(QStringLiteral("DebugForm"))->close();
    ShotNextDialog(QStringLiteral("04h-station-dialog"), QStringLiteral("Отмена"));
    window.Command(QStringLiteral("dxBarButton63"))->trigger();
    // A host with a blank refused: the editor, its dialog and the box stay
    // above the main window.
    if (auto* params = window.MdiArea()->findChild<TParamsForm2*>())
        ShotRefusedServerName(*params, QStringLiteral("two words"), QStringLiteral("04i-time-server-error"));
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

    ShotTheWindowsMaximised(window);
    ShotTimeServerNameRefused(window);
    ShotErrorBoxes(window, folder);
    window.close();

    // A saved size larger than any screen, as a damaged file may hold it:
    // the window opens cut to the screen, its title bar and menus in reach.
    TProgramFolder damaged;
    damaged.WriteIni("[View]\nLeft=0\nTop=0\nWidth=2147483647\nHeight=2147483647\n[Others]\nGlobalPortTyp=4\n");
    TDeskServices again;
    again.ProgramFolder = damaged.Path();
    again.Passwords = &passwords;
    again.StartTimer = false;
    TDeskMainForm huge(std::move(again));
    huge.show();
    Shot(QStringLiteral("14-saved-size-too-large"));
    huge.close();
    return ScreenPicturesStatus();
}
