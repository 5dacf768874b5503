// Shows the About box (with desktc65's version texts and icon) and the
// computer dialog of SelectComp, and saves pictures of the whole screen,
// frames included, while each is open:
//   xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'openbox & build/tests/orbtools/orbtools-dialog-screenshots DIR'
// The About box shows the addresses of the version file beside this
// program; the build's has none (an installer adds them): to see them, run
// a copy of the program with a version file of its own beside the copy.
#include "ModalDialogs.h"
#include "OrbTools.h"
#include "ScreenPictures.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

QString folder;

// Saves the screen once the dialog has been drawn, then hands it on.
void Picture(QDialog& dialog, const char* name, const std::function<void(QDialog&)>& then) {
    QTimer::singleShot(0, &dialog, [&dialog, name, then] {
        SaveScreen(folder, QString::fromLatin1(name));
        then(dialog);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(DESK_ICON)));
    folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/orbtools-shots");
    QDir().mkpath(folder);

    WhenModalShows<QDialog>([](QDialog& about) {
        Picture(about, "about.png", [](QDialog& shown) {
            // The pointer itself over the support address (the web site's
            // when there is none), as an operator's would be.
            auto* link = shown.findChild<QLabel*>(QStringLiteral("SupportLabel"));
            if (link->isHidden())
                link = shown.findChild<QLabel*>(QStringLiteral("WebsiteLabel"));
            QCursor::setPos(link->mapToGlobal(link->rect().center()));
            Picture(shown, "about-link-under-mouse.png", [](QDialog& last) { last.accept(); });
        });
    });
    ShowAbout(nullptr, 0);

    char computer[256] = "";
    for (const char* name : {"computer.png", "computer-again.png"}) {
        WhenModalShows<QInputDialog>([name](QInputDialog& dialog) {
            if (dialog.textValue().isEmpty())
                dialog.setTextValue(QStringLiteral("PC-ENGINEER"));
            Picture(dialog, name, [](QDialog& shown) { shown.accept(); });
        });
        SelectComp("Выбор компьютера", computer, sizeof computer, nullptr);
        std::printf("chosen: %s\n", computer);
    }
    return ScreenPicturesStatus();
}
