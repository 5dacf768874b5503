// Shows the main window with a loaded sample station and the schedule
// window open, and saves a picture of it to the file given (default
// /tmp/mainwin.png). Run under a display, e.g. xvfb-run -a.
#include "MainWinTestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/mainwin.png");
    App();
    TProgramFolder folder;
    folder.WriteSampleTables();
    folder.WriteIni("[View]\nWidth=1280\nHeight=960\n[Others]\nGlobalPortTyp=4\nAsunoMode=1\n");
    TMainWindowRig rig(folder, {"1"});
    rig.window->show();
    rig.window->StartTimerTimer();
    rig.window->Link().AddLogLine(QStringLiteral("Станция загружена"));
    rig.window->Command("dxBarButtonAsunoShedule")->trigger();
    if (QMdiSubWindow* child = rig.window->MdiArea()->activeSubWindow())
        child->move(10, 10);
    WaitUntil([] { return false; }, 1500);
    const bool saved = rig.window->grab().save(out);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(out));
    return saved ? 0 : 1;
}
