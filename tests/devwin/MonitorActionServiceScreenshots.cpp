// Opens each of the monitor, action and service windows against the
// simulator's controller model (in process, behind a scripted link) and
// saves a picture of each in its frame to the folder given (default
// /tmp/device-window-shots). Run under a display, e.g.
// xvfb-run -a build/tests/devwin/monitor-action-service-screenshots.
#include "FakeClock.h"
#include "FakeLink.h"
#include "ScreenPictures.h"
#include "ScriptedMessageBoxes.h"
#include "TestApplication.h"
#include "WidgetApplication.h"
#include "atcommand/AtForm.h"
#include "channels/ChannelsForm.h"
#include "controller/ControllerModel.h"
#include "discrete/DiscretOutForm.h"
#include "discrete/DiscretsForm.h"
#include "password/ChangePassForm.h"
#include "service/ItvTimeForm.h"
#include "service/QuickStandForm.h"
#include "service/ServiceForms.h"
#include "trend/TrendForm.h"
#include "userware/UserwareUpdateForm.h"

#include <QDir>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

// Opens every monitor, action and service window against one controller model built from the JSON
// below. Each window gets its own QMdiArea, and TShots saves a picture of it. All windows share
// one fake link: it answers signal-quality reads with a moving value and passes every other
// request to the model. One frozen clock, one set of boxes and one password setting are also
// shared. Some windows are driven before their picture: the trend is read forty more times, the AT
// console runs its commands, and the restart log advances. The userware window is captured twice,
// once during a package check held at 40% and once at the eighth block of its upload. The exit
// code comes from ScreenPicturesStatus().
const char* const kController = R"({
  "params": {"41": 18, "43": "3000000000", "104": "2026-05-01T09:59:58.250", "105": "2026-05-01T10:00:01.500",
             "33": "TC65i", "34": "REVISION 02.000", "35": "3.10.1", "36": "2020-01-15T12:00:00"},
  "inputs": 521,
  "channels": [{"name": "COM0", "client": 0, "connected": true, "minAddress": 4369, "maxAddress": 4400,
                "incoming": 5000000000, "outgoing": 123456},
               {"name": "COM1", "client": 1, "connected": false, "minAddress": 1, "maxAddress": 247},
               {"name": "GPRS", "client": 10, "connected": true, "minAddress": 26, "maxAddress": 131071,
                "incoming": 2048, "outgoing": 4096}],
  "stateText": "GPRS: подключён\rCSQ: 18\r\nСвободно памяти: 3000000000\nВремя работы: 5 ч 12 мин",
  "at": {"AT+CSQ": "\r\n+CSQ: 18,99\r\n\r\nOK\r\n", "ATI": "\r\nTC65i\r\nREVISION 02.000\r\n\r\nOK\r\n"}
})";

class TShots {
public:
    // mkpath also creates missing parent folders and succeeds if the folder already exists.
    explicit TShots(QString folder) : folder_(std::move(folder)) { QDir().mkpath(folder_); }

    // Shows the last window of the area and saves the area.
    void Save(QMdiArea& area, const QString& name) {
        // The area is 40 pixels larger than the window each way. Moving the window to 20, 20
        // centres it with a 20-pixel margin. A maximized window already fills the area and is not
        // moved.
        area.resize(area.subWindowList().back()->size() + QSize(40, 40));
        area.show();
        if (!area.subWindowList().back()->isMaximized())
            area.subWindowList().back()->move(20, 20);
        // Several passes let layouts settle and pending paints run before the grab.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
        SavePicture(area.grab(), path);
    }

private:
    QString folder_;
};

}  // namespace

int main(int argc, char** argv) {
    App();
    // The first argument, when given, is the output folder.
    TShots shots(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/device-window-shots"));
    // The model answers every request that is not a signal-quality read.
    TControllerModel model(QJsonDocument::fromJson(kController).object());
    TFakeLink link;
    link.password.Password = 0;
    link.selected.Station.Name = QStringLiteral("КП-17 «Северная»");
    int reading = 0;
    // A parameter read is seven bytes: two command bytes, four password bytes and the parameter
    // id. The value is 16 + 6·sin(n/4), which lies between 10 and 22. With n = 6 it is 16 +
    // 6·0.997 ≈ 21.98, and the uint8 cast truncates that to 21.
    link.answer = [&](const TFakeLink::Message& request) -> std::optional<TFakeLink::Message> {
        // A signal quality that moves, so that the trend shows a line.
        if (request.size() == 7 && request[0] == 0 && request[1] == 0 && request[6] == 0x29)
            return TFakeLink::Message{0, 0, 0x29, uint8_t(16 + 6 * std::sin(reading++ / 4.0))};
        return model.HandleRequest(request).message;
    };
    TScriptedMessageBoxes boxes;
    TDeviceWindowContext context{link, boxes};
    TFakeClock clock;
    clock.now = QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0));
    clock.stepMs = 0;

    {
        QMdiArea area;
        ShowTrendForm(area, context, 0x29);
        auto* trend = dynamic_cast<TTrendForm*>(area.subWindowList().back()->widget());
        // Forty reads after the opener's own read give the trend a moving line.
        for (int i = 0; i < 40; ++i)
            trend->ReadFromDevice();
        shots.Save(area, "trend");
    }
    {
        QMdiArea area;
        ShowDiscretsForm(area, context, clock);
        shots.Save(area, "inputs");
    }
    {
        QMdiArea area;
        ShowChannelsForm(area, context, clock);
        shots.Save(area, "channels");
    }
    {
        QMdiArea area;
        ShowDiscretOutForm(area, context);
        shots.Save(area, "outputs");
    }
    {
        QMdiArea area;
        // The AT window opens maximized, so the area's size sets the size of the picture.
        area.resize(900, 600);
        ShowAtForm(area, context, clock);
        auto* at = dynamic_cast<TAtForm*>(area.subWindowList().back()->widget());
        at->Commands()->setPlainText(QStringLiteral("AT+CSQ\nATI\n"));
        // A read sends the typed commands, and the model answers them from its "at" table.
        at->ReadFromDevice();
        area.show();
        shots.Save(area, "at");
    }
    {
        QMdiArea area;
        ShowChangePassForm(area, context, link.settings);
        shots.Save(area, "password");
    }
    {
        QMdiArea area;
        ShowItvTimeForm(area, context);
        shots.Save(area, "itv");
    }
    {
        QMdiArea area;
        ShowQuickStandForm(area, context);
        shots.Save(area, "quickstand");
    }
    {
        QMdiArea area;
        TRestartDeadline deadline;
        bool ready = true;
        ShowPeriodicalRestartForm(area, context, link.settings, clock, deadline,
                                  {[&] { return ready; }, [&](bool value) { ready = value; }});
        auto* restart = dynamic_cast<TPeriodicalRestartForm*>(area.subWindowList().back()->widget());
        // Each round reads, moves the clock 31 seconds past the 30-second wait and reads again. It
        // then sets ready back to true, since the form may clear it through the setter, and moves
        // on 45 seconds.
        for (int tick = 0; tick < 3; ++tick) {
            restart->ReadFromDevice();
            clock.now = clock.now.addSecs(31);
            restart->ReadFromDevice();
            ready = true;
            clock.now = clock.now.addSecs(45);
        }
        shots.Save(area, "restart");
    }
    {
        QMdiArea area;
        ShowDebugInfoForm(area, context);
        shots.Save(area, "state");
    }
    {
        // A package made by Python's zipfile, shot in the middle of the upload.
        QTemporaryDir package;
        // A Python script writes a jar holding a manifest and one 60000-byte random entry, and a
        // jad naming the jar's real size.
        QProcess::execute("/usr/bin/python3",
                          {"-c",
                           "import sys, os, zipfile\n"
                           "z = zipfile.ZipFile(os.path.join(sys.argv[1], 'KW.jar'), 'w')\n"
                           "z.writestr('META-INF/MANIFEST.MF', 'Manifest-Version: 1.0\\n')\n"
                           "z.writestr('kw/Main.class', os.urandom(60000))\n"
                           "z.close()\n"
                           "size = os.path.getsize(os.path.join(sys.argv[1], 'KW.jar'))\n"
                           "open(os.path.join(sys.argv[1], 'KW.jad'), 'w').write('MIDlet-Version: 3.10.2R2\\n"
                           "MIDlet-Jar-Size: %d\\nBuild-Time: 20240305140709\\n' % size)\n",
                           package.path()});
        QMdiArea area;
        ShowUserwareUpdateForm(area, context, link.settings);
        auto* form = dynamic_cast<TUserwareUpdateForm*>(area.subWindowList().back()->widget());
        form->SetJadChooser([&] { return package.filePath("KW.jad"); });
        // The check of a package in the middle, held there until "Отмена".
        form->SetPackageLoader([](const QString&, const TCheckControl& control) {
            for (int i = 0; i < 10000 && !control.Cancelled(); ++i) {
                control.Progress(std::min(i, 400), 1000);
                QThread::msleep(1);
            }
            return TPackageChoice{};
        });
        form->ChooseJad();
        // The check picture is taken only once the progress bar shows at least 400.
        WaitUntil([form] { return form->Progress()->value() >= 400; });
        shots.Save(area, "userware-check");
        form->CancelCheckButton()->click();
        WaitUntil([form] { return !form->Checking(); });
        // The next ChooseJad runs without the holding loader.
        form->SetPackageLoader({});
        form->ChooseJad();
        WaitUntil([form] { return !form->Checking(); });
        int blocks = 0;
        link.duringRequest = [&] {
            // Of the requests whose first byte is 2, the eighth triggers the picture, so the
            // upload is caught partway through.
            if (link.requests.back()[0] == 2 && ++blocks == 8)
                shots.Save(area, "userware");
        };
        form->WriteToDevice();
        link.duringRequest = nullptr;
    }
    return ScreenPicturesStatus();
}
