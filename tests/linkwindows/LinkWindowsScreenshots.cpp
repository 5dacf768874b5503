// Pictures of the link's windows for looking at them (not a test): every
// page of the port settings dialog, the packet log with a few exchanges in
// it, and the device-online count-down while counting and when ready.
// Run under xvfb-run with the folder for the PNG files as the argument.
#include "linkwindows/CountdownBox.h"
#include "linkwindows/DebugForm.h"
#include "linkwindows/PortSettingsForm.h"

#include "ScreenPictures.h"
#include "ScriptedMessageBoxes.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

// Showing the widget and then running pending events lets layout and painting finish before grab()
// takes the picture. The result tells whether the PNG was written under the given name in the
// folder.
bool Save(QWidget& widget, const QDir& folder, const QString& name) {
    widget.show();
    QApplication::processEvents();
    const QString path = folder.filePath(name + ".png");
    return SavePicture(widget.grab(), path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // With no argument the pictures go to the current folder. mkpath makes the folder if it does
    // not exist yet.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(folder.path());
    // Each Save result is ANDed in. A failed write still lets the remaining pictures be taken, but
    // it makes the exit code 1.
    bool ok = true;

    TScriptedMessageBoxes boxes;
    TPortSettingsForm dialog(nullptr, boxes);
    TPortDialogValues values = PortDialogValues(TPortSettings{}, TModemSettings{});
    values.MachineName = QStringLiteral("127.0.0.1:5000");
    values.IpAddress = QStringLiteral("192.168.1.20");
    values.IpPort = 4001;
    const char* pages[] = {"port-dialog-com", "port-dialog-virtual", "port-dialog-comserver", "port-dialog-tcp"};
    // Transport items 0 to 3 pick the dialog page, so the names in pages must stay in the same
    // order as the transport items.
    for (int page = 0; page < 4; ++page) {
        values.Transport = page;
        dialog.SetValues(values);
        ok &= Save(dialog, folder, pages[page]);
    }

    QDateTime now(QDate(2026, 12, 17), QTime(11, 30, 0));
    // The log takes its time from this lambda. The stamps in the picture therefore move only when
    // the loop below moves now.
    TDebugForm log(nullptr, boxes, {}, [&] { return now; });
    const QByteArray request = QByteArray::fromHex("021AAA8101009C8AC0F3A403");
    const QByteArray answer = QByteArray::fromHex("02AAA1818700C0E08080B2D503");
    // Each round sends the request, then receives the single byte 40 ms later and the answer 300
    // ms after that. The closing 1500 ms gap is longer than the one-second join window, so the
    // next round starts on a fresh line.
    for (int i = 0; i < 3; ++i) {
        log.LogRawData(request, TRawDirection::Sent);
        now = now.addMSecs(40);
        log.LogRawData(QByteArray(1, 0x06), TRawDirection::Received);
        now = now.addMSecs(300);
        log.LogRawData(answer, TRawDirection::Received);
        now = now.addMSecs(1500);
    }
    TLinkPacket packet;
    packet.Kind = 3;
    packet.Route = 0xAAA1;
    packet.RequestNo = 0x81;
    packet.PacketNo = 1;
    packet.Last = 1;
    // The answer is 13 bytes, well within the 256 the record's Bytes can show, so the data line
    // lists exactly those bytes.
    packet.Count = int32_t(answer.size());
    std::copy(answer.begin(), answer.end(), packet.Bytes.begin());
    log.LogPacket(packet, TPacketDirection::Received);
    log.Repaint();
    ok &= Save(log, folder, "packet-log");

    TCountdownBox countdown(nullptr,
                            QStringLiteral("Устройство вышло на связь и вскоре будет готово к конфигурированию."),
                            QStringLiteral("Информация"), QStringLiteral("Продолжить"), 15);
    // Start and three ticks give a picture taken mid-count. Twelve more ticks make 15, the count
    // given at construction, so the second picture shows the finished state.
    countdown.Logic().Start();
    for (int i = 0; i < 3; ++i)
        countdown.Logic().Tick();
    ok &= Save(countdown, folder, "countdown-counting");
    for (int i = 0; i < 12; ++i)
        countdown.Logic().Tick();
    ok &= Save(countdown, folder, "countdown-ready");
    return ok ? 0 : 1;
}
