// Shows the About box (with desktc65's version texts and icon) and the
// computer dialog of SelectComp, and saves pictures of them:
//   xvfb-run -a build/tests/orbtools/orbtools-dialog-screenshots /tmp/orbtools-shots
#include "ModalDialogs.h"
#include "OrbTools.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

namespace {

QString folder;

// Saves the dialog once it has been drawn, then hands it on.
void Picture(QDialog& dialog, const char* name, const std::function<void(QDialog&)>& then) {
    QTimer::singleShot(300, &dialog, [&dialog, name, then] {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        std::printf("%s %s\n", qPrintable(path), dialog.grab().save(path) ? "saved" : "NOT SAVED");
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
            auto* support = shown.findChild<QLabel*>(QStringLiteral("SupportLabel"));
            QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), support->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(support, &move);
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
    return 0;
}
