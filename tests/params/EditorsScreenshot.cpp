// Shows each value-editor dialog, the route list and the parameter window
// with sample values and saves a picture of each, window frame included,
// into the folder given (default /tmp/editors). Run under a display with a
// window manager, e.g. xvfb-run -a sh -c 'openbox & editors-screenshot DIR'.
#include "params/CheckListForms.h"
#include "params/ConnectionForms.h"
#include "params/LightingForms.h"
#include "params/ParamsForm.h"
#include "params/TimeServersForm.h"

#include "export/FileDialogs.h"
#include "mainwin/DeskApplication.h"
#include "stations/PathListDialog.h"

#include "FakeController.h"
#include "ScreenPictures.h"
#include "ScriptedMessageBoxes.h"
#include "StationFixtures.h"
#include "TestApplication.h"
#include "WholeFile.h"
#include "WidgetApplication.h"

#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool Shoot(QWidget& window, const QString& path) {
    // Shows the window and waits 800 ms, because the predicate never turns true. It then grabs the
    // screen area of the frame geometry, so the frame is in the picture, and hides the window so
    // the next one is shown alone.
    window.show();
    window.raise();
    window.activateWindow();
    WaitUntil([] { return false; }, 800);  // the window manager frames it
    const QRect frame = window.frameGeometry();
    const QPixmap picture = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const bool saved = SavePicture(picture, path);
    window.hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    // The output folder comes from the first argument and is created, parents included, when
    // missing.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/editors");
    QDir().mkpath(out);
    UseRussian(App());  // as the program speaks
    // One scripted message-box object is handed to every form that takes one.
    TScriptedMessageBoxes boxes;
    const auto file = [&](const char* name) { return QDir(out).filePath(QString::fromLatin1(name)); };
    // ok stays true only if every picture is saved, and &= lets the run go on after a failure so
    // every picture is still tried.
    bool ok = true;

    TSocketForm gprs(DefaultGprsProfiles());
    gprs.SetText(QStringLiteral("kqv:kqv@internet.mts.ru"));
    ok &= Shoot(gprs, file("gprs.png"));
    TCommForm serial;
    serial.SetText(QStringLiteral("115200 8E1"));
    ok &= Shoot(serial, file("serial.png"));
    TTimeZoneForm zone(QDate::currentDate().year());
    zone.SetText(QStringLiteral("GMT+03:00"));
    ok &= Shoot(zone, file("timezone.png"));
    TRegModesEditor registers;
    registers.SetText(QStringLiteral("1;3;5"));
    ok &= Shoot(registers, file("registers.png"));
    TECodesForm alarms;
    alarms.SetText(QStringLiteral("3001;5001;5055"));
    ok &= Shoot(alarms, file("alarms.png"));
    TBrigtnessLevel brightness(boxes);
    brightness.SetText(QStringLiteral("250;200;180;175"));
    ok &= Shoot(brightness, file("brightness.png"));
    THolidays holidays(boxes);
    holidays.SetText(QStringLiteral("1.1.0;7.1.0;23.2.3;8.3.0;1.5.0;9.5.0"));
    ok &= Shoot(holidays, file("holidays.png"));
    // The path comes from DESK_SOURCE_DIR, or the current folder when that is unset. The same file
    // feeds the server form and the hierarchy below.
    const QString catalogue =
        qEnvironmentVariable("DESK_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/console/app/sntp-servers.xml");
    TTimeServersForm servers(catalogue, boxes);
    servers.SetText(QStringLiteral("sntp:ntp1.vniiftri.ru;sntp:ntp.ix.ru;time-udp:time.example.org"));
    ok &= Shoot(servers, file("timeservers.png"));
    THostsHierarchy hierarchy;
    // The refusal result is ignored here, so the list form shows whatever loaded.
    LoadServerCatalogue(hierarchy, catalogue);
    TTimeServersListForm publicServers(hierarchy);
    ok &= Shoot(publicServers, file("publicservers.png"));
    TAddTimeServerForm add(boxes);
    ok &= Shoot(add, file("addserver.png"));

    QTemporaryDir tables;
    // The route list reads station tables written into a temporary folder.
    WriteStationFixture(tables.path(), SampleStationFixture({}));
    TPathListDlg routes(tables.path(), 3, boxes);
    ok &= Shoot(routes, file("routes.png"));

    TFakeController controller;
    // The fake controller holds values for parameters 17 and 14, and ReadFromDevice fills the
    // window from them.
    controller.Store = {{17, TParamValue::DWord(200)}, {14, TParamValue::Int64(5000)}};
    TParamsForm2 params(TDeviceWindowContext{controller, boxes}, TSelectedState{}, false, 3090400);
    params.ReadFromDevice();
    params.resize(1400, 700);
    ok &= Shoot(params, file("params.png"));

    // The import dialog as it opens, over a folder and files of each size unit.
    QTemporaryDir files;
    QDir(files.path()).mkdir(QStringLiteral("Архив"));
    for (const auto& [name, size] :
         {std::pair{"Параметры КП-17.xlsx", 3000}, {"Пусто.xls", 3}, {"Год.xlsx", 1572864}}) {
        const QString path = QDir(files.path()).filePath(QString::fromUtf8(name));
        QString problem;
        if (!SaveWholeFile(path, QByteArray(size, 'x'), problem)) {
            std::printf("could not write %s: %s\n", qPrintable(path), qPrintable(problem));
            ok = false;
        }
    }
    QFileDialog import(nullptr, QStringLiteral("Импорт конфигурации из файла"), files.path(),
                       QStringLiteral("Таблица Excel (*.xls *.xlsx);;Все файлы (*.*)"));
    UseProgramFileList(import);
    ok &= Shoot(import, file("import.png"));
    // The exit code is 0 only when every file was written and every picture was saved.
    return ok ? 0 : 1;
}
