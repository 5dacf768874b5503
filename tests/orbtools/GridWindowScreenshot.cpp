// Shows the grid window of ShowDebugDataSet over a small model, as a family
// host would, and saves a picture of it to the file given (default
// /tmp/orbtools-grid.png). Run under a display, e.g. xvfb-run -a.
#include "OrbToolsHost.h"
#include "ScreenPictures.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/orbtools-grid.png");
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("Станция"), QStringLiteral("Канал"), QStringLiteral("Время"), QStringLiteral("Значение")});
    const char* const rows[][4] = {
        {"Котельная №3", "1", "01.03.2015 12:05:09", "12,5"},
        {"Котельная №3", "2", "01.03.2015 12:05:09", "0,75"},
        {"ЦТП Северный", "1", "01.03.2015 12:06:00", "101,3"},
        {"ЦТП Северный", "4", "01.03.2015 12:06:00", "—"},
    };
    for (const auto& row : rows) {
        QList<QStandardItem*> items;
        for (const char* cell : row)
            items.append(new QStandardItem(QString::fromUtf8(cell)));
        model.appendRow(items);
    }
    bool saved = false;
    QTimer::singleShot(500, [&] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            saved = SavePicture(window->grab(), out);
            window->close();
        }
    });
    const int32_t result = ShowDebugDataSet(&model);
    std::printf("modal result %d\n", result);
    return saved ? 0 : 1;
}
