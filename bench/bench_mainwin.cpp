// Start-up of the main window, offscreen: the window made from its settings
// and command table (with a "Doc" folder and 20 plug-ins), shown, the start-up run on a station of sample tables
// (password scripted) and the event queue drained, against a bare
// QMainWindow with the same menus and tool bars made in the same run; and
// what loading Qt's Russian catalogue costs.
#include "ScratchFiles.h"
#include "StationFixtures.h"
#include "mainwin/DeskApplication.h"
#include "mainwin/DeskMainForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTranslator>

#include <cstdlib>

namespace {

// A program folder with sample tables and settings, made once.
struct TProgramFolder {
    TProgramFolder() {
        WriteStationFixture(QDir(dir.path()).filePath("Data"), SampleStationFixture({}));
        bool made = WriteScratchFile(DeskSettingsPath(dir.path()), "[Others]\nGlobalPortTyp=4\nAsunoMode=1\n");
        const QDir folder(dir.path());
        made = made && folder.mkpath("Doc/TC65");
        for (const char* document : {"Doc/TC65/Руководство.pdf", "Doc/Схема.pdf", "Doc/Протокол.txt"})
            made = made && WriteScratchFile(folder.filePath(QString::fromUtf8(document)), {});
        // Twenty plug-ins of three actions each in "Инструменты".
        made = made && folder.mkpath("TC65");
        for (int i = 0; i < kPlugins; ++i)
            made = made && QFile::copy(QStringLiteral(TEST_PLUGIN),
                                       folder.filePath(QStringLiteral("TC65/tool%1.so").arg(i, 2, 10, QChar('0'))));
        if (!made)
            std::abort();  // a start-up over less of the folder would measure another one
    }
    static constexpr int kPlugins = 20;
    QTemporaryDir dir;
};

// Idle: what the window posted to itself (layouts, polish, paints) is done,
// and so is what that posted in turn.
void DrainEvents() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

std::unique_ptr<TDeskMainForm> MakeMainWindow(const QString& folder) {
    TDeskServices services;
    services.ProgramFolder = folder;
    services.Arguments = {QStringLiteral("1")};
    static TMemoryPasswordStore passwords;
    services.Passwords = &passwords;
    services.StartTimer = false;
    services.AskPassword = [](TDevicePassword& password) { password.Entered = true; };
    return std::make_unique<TDeskMainForm>(std::move(services));
}

void BM_DeskMainWindow(benchmark::State& state) {
    static TProgramFolder folder;
    for (auto _ : state) {
        auto window = MakeMainWindow(folder.dir.path());
        window->show();
        window->StartTimerTimer();
        DrainEvents();
        benchmark::DoNotOptimize(window.get());
    }
}

// The menus and tool bars of the main window as captions, read once.
struct TMenuShape {
    struct TMenu {
        QString title;
        QStringList items;  // an item that is a sub-menu counts as one
        QList<TMenu> subMenus;
    };
    QList<TMenu> menus;
    QList<QStringList> bars;
};

TMenuShape::TMenu ShapeOf(const QMenu* menu) {
    TMenuShape::TMenu shape{menu->title(), {}, {}};
    for (const QAction* action : menu->actions()) {
        shape.items << action->text();
        if (action->menu())
            shape.subMenus << ShapeOf(action->menu());
    }
    return shape;
}

const TMenuShape& MainWindowShape() {
    static const TMenuShape shape = [] {
        TProgramFolder folder;
        auto window = MakeMainWindow(folder.dir.path());
        TMenuShape result;
        for (const QAction* action : window->menuBar()->actions())
            result.menus << ShapeOf(action->menu());
        for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
            QStringList items;
            for (const QAction* action : bar->actions())
                items << action->text();
            result.bars << items;
        }
        return result;
    }();
    return shape;
}

void AddMenu(QMenu* menu, const TMenuShape::TMenu& shape) {
    for (const QString& item : shape.items)
        menu->addAction(item);
    for (const TMenuShape::TMenu& subMenu : shape.subMenus)
        AddMenu(menu->addMenu(subMenu.title), subMenu);
}

void BM_BareMainWindow(benchmark::State& state) {
    const TMenuShape& shape = MainWindowShape();
    for (auto _ : state) {
        QMainWindow window;
        for (const TMenuShape::TMenu& menu : shape.menus)
            AddMenu(window.menuBar()->addMenu(menu.title), menu);
        for (const QStringList& bar : shape.bars) {
            QToolBar* toolBar = window.addToolBar(QString());
            for (const QString& item : bar)
                toolBar->addAction(item);
        }
        window.resize(1050, 787);
        window.show();
        DrainEvents();
        benchmark::DoNotOptimize(&window);
    }
}

void BM_QtTranslations(benchmark::State& state) {
    for (auto _ : state) {
        QTranslator translator;
        InstallQtTranslations(*QCoreApplication::instance());
        benchmark::DoNotOptimize(&translator);
        // Take the catalogue out again so each round loads it afresh.
        for (QTranslator* installed : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(installed);
            delete installed;
        }
    }
}

BENCHMARK(BM_DeskMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtTranslations)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
