// Pictures of the lighting windows inside the main window on a 1024 x 768
// screen, against the controller simulator: the schedule window with an
// edited month and corrections, the same with the year chart, the cabinet
// window, and both windows tiled top to bottom. Run under a display with a
// window manager, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'openbox & sleep 1; build/tests/lighting/lighting-screenshots
//   /tmp/shots'
#include "../mainwin/MainWinTestSupport.h"

#include "ScreenPictures.h"
#include "SimProcess.h"
#include "lighting/AsunoSheduleForm.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>

#include <cstdio>

namespace {

template <typename T>
T* Child(QObject* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

bool Save(const QString& folder, const char* name) { return SaveScreen(folder, QString::fromLatin1(name)); }

// A month edited by hand after the generation, and a few corrections.
void EditMarch(TAsunoSheduleForm* form) {
    Child<QSlider>(form, "TrackBar2")->setValue(22);
    Child<QSlider>(form, "TrackBar1")->setValue(10);
    Child<QSlider>(form, "TrackBar8")->setValue(16);
    Child<QLineEdit>(form, "Edit7")->setText(QStringLiteral("2"));
    Child<QSlider>(form, "TrackBar7")->setValue(8);
    Child<QComboBox>(form, "ComboBox2")->setEditText(QStringLiteral("МОСКВА 55 37"));
    Child<QPushButton>(form, "SpeedButton2")->click();
    Child<QComboBox>(form, "ComboBox1")->setCurrentIndex(2);
    QTableWidget* grid = Child<QTableWidget>(form, "dxTreeList1");
    grid->item(4, 9)->setText(QStringLiteral("20:15"));
    grid->setCurrentCell(4, 9);
    Child<QAction>(form->PointMenu(), "N33")->trigger();
    Child<QAction>(form->PointMenu(), "N35")->trigger();
    grid->setCurrentCell(2, 11);
    Child<QAction>(form->PointMenu(), "N9")->trigger();
    Child<QLineEdit>(form, "Edit5")->setText(QStringLiteral("15"));
    grid->setCurrentCell(2, 4);
    Child<QAction>(form->PointMenu(), "N4")->trigger();
    grid->setCurrentCell(3, 20);
    Child<QAction>(form->PointMenu(), "N5")->trigger();
    grid->setCurrentCell(1, 14);
}

}  // namespace

int main(int argc, char** argv) {
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);
    App();
    TSimProcess sim;
    QString error;
    // KM2 on (bit 1), the door open (bit 8).
    if (!sim.Start(TSimProcess::Program(QStringLiteral(TC65SIM_PATH)), {"--tcp", "0"},
                   R"({"station": {"address": "1AAA", "netId": 1, "type": 10},
                       "controller": {"password": 777, "inputs": 258, "params": {"125": 3}}})",
                   error)) {
        std::printf("simulator: %s\n", qPrintable(error));
        return 1;
    }
    TProgramFolder programFolder;
    programFolder.WriteSampleTables(QStringLiteral("127.0.0.1"), sim.Port());
    programFolder.WriteIni("[View]\nLeft=0\nTop=24\nWidth=1024\nHeight=720\n[Others]\nGlobalPortTyp=4\nAsunoMode=1\n");
    TMainWindowRig rig(programFolder, {"1"});
    rig.window->show();
    rig.window->StartTimerTimer();
    QMdiArea* frame = rig.window->MdiArea();

    rig.window->Command("dxBarButtonAsunoShedule")->trigger();
    auto* schedule = dynamic_cast<TAsunoSheduleForm*>(frame->activeSubWindow()->widget());
    frame->activeSubWindow()->move(0, 0);
    EditMarch(schedule);
    bool saved = Save(folder, "schedule-month.png");

    Child<QPushButton>(schedule, "SpeedButton7")->click();
    QScrollArea* content = Child<QScrollArea>(schedule, "ContentScroll");
    content->verticalScrollBar()->setValue(content->verticalScrollBar()->maximum());
    saved = Save(folder, "schedule-chart.png") && saved;

    rig.window->Command("dxBarButtonOutLightening")->trigger();
    frame->activeSubWindow()->move(380, 150);
    saved = Save(folder, "cabinet.png") && saved;

    rig.window->Command("N30")->trigger();  // "Окна сверху-вниз"
    saved = Save(folder, "tiled.png") && saved;
    rig.window->Command("N29")->trigger();  // "Окна каскадом"
    saved = Save(folder, "cascade.png") && saved;
    return saved ? 0 : 1;
}
