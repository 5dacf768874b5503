// The main window's creation and start-up, offscreen, over sample station
// tables in a temporary program folder, with the dialogs and boxes scripted.
#include "MainWinTestSupport.h"

#include "mainwin/DeskMdiArea.h"

#include "devices/DeviceWindow.h"

#include "messages/TC65Consts.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList DocumentCaptions(TDeskMainForm& window) {
    QStringList captions;
    for (QAction* action : window.findChildren<QAction*>("Document"))
        captions << action->text();
    return captions;
}

class MainWindowStartup : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        folder.WriteSampleTables("127.0.0.1", 4711);
        // Port type 4: nothing is opened at start.
        folder.WriteIni("[Others]\nGlobalPortTyp=4\n");
        QDir(folder.Path()).mkpath("Doc");
        QFile doc(QDir(folder.Path()).filePath("Doc/manual.pdf"));
        doc.open(QIODevice::WriteOnly);
    }
    TProgramFolder folder;
};

// The start-up itself is TStartupLogic's; the window shows what it reports
// and runs it again from "Контроллер".
TEST_F(MainWindowStartup, StartUpReachesTheToolBarAndTheHelpMenu) {
    struct Case {
        QStringList args;
        QString station;
        QString route;
        bool routeEnabled;
    };
    const Case cases[] = {
        {{"1"}, "Котельная №1", "Маршрут  -  Прямой по TCP", true},
        {{}, "Не выбран", "Маршрут", false},  // the dialog cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        TMainWindowRig rig(folder, c.args);
        rig.window->StartTimerTimer();
        EXPECT_EQ(rig.window->StationCaption(), c.station);
        EXPECT_EQ(rig.window->Command("dxBarButton1")->text(), c.route);
        EXPECT_EQ(rig.window->Command("dxBarButton1")->isEnabled(), c.routeEnabled);
        EXPECT_EQ(DocumentCaptions(*rig.window), QStringList{"manual.pdf"});
        rig.window->findChildren<QAction*>("Document").first()->trigger();
        EXPECT_EQ(rig.openedDocuments, std::vector<QString>{QDir(folder.Path()).filePath("Doc/manual.pdf")});

        rig.dialogChoice = 3;
        rig.window->Command("dxBarButton63")->trigger();
        EXPECT_EQ(rig.window->StationCaption(), "Подстанция Северная");
        EXPECT_EQ(rig.window->Command("dxBarButton1")->text(), "Маршрут  -  Модем");
        EXPECT_TRUE(rig.window->Command("dxBarButton1")->isEnabled());
        EXPECT_TRUE(rig.boxes.Shown().empty());
    }
}

TEST_F(MainWindowStartup, OtherTypeIsHandedOverToItsConfiguratorAndTheWindowCloses) {
    // The configurator of type 3 is a script that records its folder and
    // arguments. The detached script may still be writing while the test
    // looks, so the record appears under its name only when it is whole.
    const QString record = QDir(folder.Path()).filePath("handed-over.txt");
    folder.WriteProgram("other/tc3conf",
                        QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '%1.part'\n"
                                       "mv '%1.part' '%1'\n")
                            .arg(record)
                            .toUtf8());
    TMainWindowRig rig(folder, {"2"});
    TQtProgramStarter real;
    rig.starter.forward = &real;
    rig.window->show();
    rig.window->StartTimerTimer();
    ASSERT_EQ(rig.starter.starts.size(), 1u);
    EXPECT_EQ(rig.passwordDialogs, 0);
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_TRUE(rig.boxes.Shown().empty());
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(record); }));
    QFile file(record);
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QDir(folder.Path()).filePath("other") + "\n[2]\n");
}

TEST_F(MainWindowStartup, SettingsSwitchFeaturesAndTheLogPane) {
    struct Case {
        QByteArray ini;
        bool schedule;
        bool logPane;
        bool serviceRows;
        bool refresh;
    };
    const Case cases[] = {
        {"", false, true, true, true},
        {"[Others]\nAsunoMode=1\nLogListBox=0\nDisableExclusive=1\nNRefreshSave=0\n", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        folder.WriteIni(c.ini);
        TMainWindowRig rig(folder, {});
        rig.window->show();
        EXPECT_EQ(rig.window->Command("dxBarButtonAsunoShedule")->isVisible(), c.schedule);
        EXPECT_EQ(rig.window->Command("dxBarButtonOutLightening")->isVisible(), c.schedule);
        EXPECT_EQ(AsunoMode(), c.schedule);
        EXPECT_EQ(rig.window->findChild<QPlainTextEdit*>("LogListBox")->isVisible(), c.logPane);
        EXPECT_EQ(rig.window->Command("dxBarButton28")->isChecked(), c.logPane);
        EXPECT_EQ(rig.window->ServiceRows(), c.serviceRows);
        for (const char* service : {"dxbQuickStand", "dxbPeriodicalRestart", "dxbDebugInfo"})
            EXPECT_EQ(rig.window->Command(service)->isVisible(), c.serviceRows) << service;
        EXPECT_EQ(rig.window->Command("NRefreshSave")->isChecked(), c.refresh);
        EXPECT_EQ(rig.window->Link().GetSelectedState()->RefreshAfterWrite, c.refresh);
        rig.window->close();
    }
    SetAsunoMode(true);
}

TEST_F(MainWindowStartup, CloseWritesBackTheKeptSettingsOnly) {
    folder.WriteIni("[Others]\nGlobalPortTyp=4\nTimeOutData=9\nUnknownKey=keep\n[COMPORT]\nPort=COM7\n");
    TMainWindowRig rig(folder, {});
    rig.window->Command("dxBarButton28")->setChecked(false);
    rig.window->Command("NRefreshSave")->setChecked(false);
    EXPECT_TRUE(rig.window->close());
    TIniFile ini;
    ASSERT_TRUE(ini.Load(DeskSettingsPath(folder.Path())));
    EXPECT_EQ(ini.ReadString(u"Others", u"TimeOutData", {}), "9");
    EXPECT_EQ(ini.ReadString(u"Others", u"UnknownKey", {}), "keep");
    EXPECT_EQ(ini.ReadString(u"COMPORT", u"Port", {}), "COM7");
    EXPECT_EQ(ini.ReadString(u"Others", u"GlobalPortTyp", {}), "4");
    EXPECT_EQ(ini.ReadString(u"Others", u"LogListBox", {}), "0");
    EXPECT_EQ(ini.ReadString(u"Others", u"NRefreshSave", {}), "0");
    EXPECT_FALSE(ini.ValueExists(u"Others", u"DefaultPassword"));
}

TEST_F(MainWindowStartup, CloseIsRefusedWhileARequestRunsAndRetried) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    TLinkState& state = rig.window->Host().State();
    state.LinkBusy = true;
    EXPECT_FALSE(rig.window->close());
    EXPECT_TRUE(state.LinkAbort);
    EXPECT_TRUE(state.LinkClosing);
    EXPECT_TRUE(rig.window->isVisible());
    state.LinkBusy = false;  // the request ends; the retry lets the close through
    EXPECT_TRUE(WaitUntil([&] { return !rig.window->isVisible(); }));
}

TEST_F(MainWindowStartup, CloseStopsAutoPoll) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    rig.window->Command("dxBarLargeButton1")->trigger();
    TSelectedState& selected = *rig.window->Link().GetSelectedState();
    EXPECT_TRUE(selected.AutoPoll);
    EXPECT_TRUE(selected.ContinuousPoll);
    EXPECT_TRUE(rig.window->close());
    EXPECT_FALSE(selected.AutoPoll);
    EXPECT_FALSE(selected.ContinuousPoll);
}

TEST_F(MainWindowStartup, LogPaneKeepsTheNewest200LinesAlsoWhenHidden) {
    folder.WriteIni("[Others]\nGlobalPortTyp=4\nLogListBox=0\n");
    TMainWindowRig rig(folder, {});
    for (int i = 1; i <= 205; ++i)
        rig.window->Link().AddLogLine(QStringLiteral("line %1").arg(i));
    const QStringList lines = rig.window->findChild<QPlainTextEdit*>("LogListBox")->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 200);
    EXPECT_TRUE(lines.first().endsWith(" — line 6"));
    EXPECT_TRUE(lines.last().endsWith(" — line 205"));
}

TEST_F(MainWindowStartup, CloseAllLeavesBusyChildrenOpen) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    struct Stubborn : QWidget {
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    QMdiArea* area = rig.window->MdiArea();
    area->addSubWindow(new QWidget)->show();
    area->addSubWindow(new Stubborn)->show();
    area->addSubWindow(new QWidget)->show();
    rig.window->Command("N34")->trigger();
    WaitUntil([&] { return area->subWindowList().size() == 1; }, 2000);
    EXPECT_EQ(area->subWindowList().size(), 1);

    area->addSubWindow(new QWidget)->show();
    rig.window->Command("N30")->trigger();  // one above the other
    const auto children = area->subWindowList();
    EXPECT_EQ(children[0]->width(), area->viewport()->width());
    EXPECT_EQ(children[1]->y(), children[0]->height());
    rig.window->Command("N34")->trigger();
}

TEST_F(MainWindowStartup, LinkEnablingReachesMenusAndButtons) {
    TMainWindowRig rig(folder, {"1"});
    rig.window->show();
    rig.window->StartTimerTimer();
    ILinkHostUi& ui = rig.window->LinkUi();
    const TMenuId menus[] = {TMenuId::Control, TMenuId::Tools, TMenuId::Settings, TMenuId::View, TMenuId::Help};
    ui.EnableViewCommands(false);
    for (const TMenuId menu : menus)
        EXPECT_FALSE(rig.window->Menu(menu)->menuAction()->isEnabled())
            << rig.window->Menu(menu)->title().toStdString();
    EXPECT_FALSE(rig.window->Command("dxBarButton1")->isEnabled());
    EXPECT_FALSE(rig.window->Command("dxBarButton63")->isEnabled());
    ui.SetToolButtonEnabled(TToolButton::Stop, true);
    ui.SetToolButtonEnabled(TToolButton::Refresh, false);
    EXPECT_TRUE(rig.window->Command("dxBarLargeButton2")->isEnabled());
    EXPECT_FALSE(rig.window->Command("dxBarLargeButton3")->isEnabled());
    ui.EnableViewCommands(true);
    for (const TMenuId menu : menus)
        EXPECT_TRUE(rig.window->Menu(menu)->menuAction()->isEnabled()) << rig.window->Menu(menu)->title().toStdString();
    EXPECT_TRUE(rig.window->Command("dxBarButton1")->isEnabled());
    EXPECT_TRUE(ui.ContinuousButtonDown());  // "Непрерывно" is checked at start
    rig.window->findChild<QAction*>("AutoPollPeriod1")->trigger();
    EXPECT_FALSE(ui.ContinuousButtonDown());
    rig.window->close();
}

TEST_F(MainWindowStartup, ControlMenuInItsOrder) {
    TMainWindowRig rig(folder, {});
    QStringList items;
    for (QAction* action : rig.window->Menu(TMenuId::Control)->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->menu() && action->text() == "Тренды")
            for (QAction* trend : action->menu()->actions())
                items << QStringLiteral("  ") + trend->text();
    }
    EXPECT_EQ(items, QStringList({"Дата и время",
                                  "Синхронизация по серверам",
                                  "Дата и время на ИТВ",
                                  "Установка времени на ИТВ",
                                  "-",
                                  "Параметры и статистика",
                                  "Смена пароля",
                                  "-",
                                  "Дискретные вводы",
                                  "Дискретные выводы",
                                  "-",
                                  "AT-команды",
                                  "-",
                                  "Регистраторы",
                                  "-",
                                  "Тренды",
                                  "  Качество сигнала",
                                  "  Свободно оперативной памяти",
                                  "  Свободно дискового пространства",
                                  "-",
                                  "Удалённое обновление",
                                  "-",
                                  "Состояние каналов",
                                  "-",
                                  "Экспресс-параметрирование для стенда",
                                  "Периодический перезапуск",
                                  "Информация о состоянии",
                                  "-",
                                  "Горячий перезапуск",
                                  "Переключение SIM-карты",
                                  "-",
                                  "АСУ НО",
                                  "АСУ НО Расписание",
                                  "-",
                                  "Холодный перезапуск"}));
    rig.window->close();
}

TEST_F(MainWindowStartup, DeviceCommandsWithoutMenuWaitOnAHiddenToolBar) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    auto* bar = rig.window->findChild<QToolBar*>("DeviceCommandsBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->actions().size(), 5);
    std::unique_ptr<QMenu> context(rig.window->createPopupMenu());
    QAction* toggle = nullptr;
    for (QAction* action : context->actions())
        if (action->text() == "Команды устройства")
            toggle = action;
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    EXPECT_TRUE(bar->isVisible());
    // Over TCP the userware start only says it needs the serial port.
    rig.window->Command("dxBarButtonStartApp")->trigger();
    EXPECT_TRUE(rig.window->findChild<QPlainTextEdit*>("LogListBox")
                    ->toPlainText()
                    .contains("Запуск клиентского ПО возможен только через COM-порт."));
    rig.window->close();
}

// A status panel shows its whole text where the bar has room for it, and
// cuts it with a tool tip only where it truly has not; the panels fill the
// bar.
TEST_F(MainWindowStartup, StatusPanelsShowTheirWholeTexts) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    const QString status = "Форма не поддерживает эту операцию";
    const QString port = "TCP/IP 192.168.100.200 (65535)";
    rig.window->LinkUi().SetStatusText(status);
    rig.window->LinkUi().SetPortText(port);
    for (const int width : {1200, 700, 500}) {
        SCOPED_TRACE(width);
        rig.window->resize(width, 500);
        QApplication::processEvents();
        QStatusBar* bar = rig.window->statusBar();
        for (const auto& [name, whole] : {std::pair{"StatusPanel1", port}, std::pair{"StatusPanel3", status}}) {
            auto* panel = bar->findChild<QLabel*>(name);
            if (width == 1200 || panel->text() == whole) {
                EXPECT_EQ(panel->text(), whole) << name;
                EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(whole)) << name;
                EXPECT_TRUE(panel->toolTip().isEmpty()) << name;
            } else {
                EXPECT_TRUE(panel->text().endsWith(QChar(0x2026))) << name;
                EXPECT_EQ(panel->toolTip(), whole) << name;
            }
        }
        EXPECT_EQ(rig.window->StatusPanelText(3), status);
        EXPECT_GE(bar->findChild<QLabel*>("StatusPanel4")->geometry().right(), bar->width() - 30)
            << "the panels fill the bar";
        // However narrow the bar, no part is drawn over another.
        QList<QWidget*> parts;
        for (QWidget* part : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible() &&
                (part->objectName().startsWith("StatusPanel") || part->objectName() == "ProgressBar"))
                parts << part;
        EXPECT_EQ(parts.size(), 5);
        for (qsizetype i = 0; i < parts.size(); ++i)
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                    << parts[i]->objectName().toStdString() << " / " << parts[j]->objectName().toStdString();
    }
    EXPECT_NE(rig.window->statusBar()->findChild<QLabel*>("StatusPanel3")->text(), status) << "700 is too narrow";
    rig.window->close();
}

// The program's own icon, not the toolkit's, on the main window and on the
// windows opened in it.
TEST_F(MainWindowStartup, WindowsCarryTheProgramsIcon) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    const QImage icon = ProgramIcon().pixmap(32).toImage();
    ASSERT_FALSE(icon.isNull()) << "the drawing is in the resources and renders";
    EXPECT_EQ(rig.window->windowIcon().pixmap(32).toImage(), icon);
    QMdiSubWindow* child = rig.window->MdiArea()->addSubWindow(new QWidget);
    child->show();
    EXPECT_EQ(child->windowIcon().pixmap(32).toImage(), icon);
    rig.window->close();
}

// The packet log is a tool window of the main window, so a click on the
// main window does not bury it, and it opens over the frame of child
// windows, never over the menus and tool bars, however small the window.
TEST_F(MainWindowStartup, PacketLogOpensAboveTheMainWindowClearOfItsBars) {
    const QRect places[] = {QRect(40, 30, 700, 540), QRect(0, 0, 560, 380)};
    for (const QRect& place : places) {
        SCOPED_TRACE(place.width());
        TMainWindowRig rig(folder, {});
        rig.window->setGeometry(place);
        rig.window->show();
        rig.window->ShowPacketLog();
        auto* log = rig.window->findChild<QWidget*>("DebugForm");
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->parentWidget(), rig.window.get());
        EXPECT_EQ(log->windowType(), Qt::Tool);
        const QRect logFrame = log->frameGeometry();
        QMdiArea* area = rig.window->MdiArea();
        EXPECT_TRUE(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()).contains(logFrame));
        QList<QWidget*> bars{rig.window->menuBar()};
        for (QToolBar* bar : rig.window->findChildren<QToolBar*>())
            if (bar->isVisible())
                bars << bar;
        for (QWidget* bar : bars)
            EXPECT_FALSE(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).intersects(logFrame))
                << bar->objectName().toStdString();
        rig.window->close();
    }
}

// Tiled children that run past the frame bring a scroll bar; they are
// tiled again beside it, so no close button ends up under it.
TEST(DeskMdiArea, TilingLeavesRoomForTheScrollBar) {
    App();
    for (const TTileDirection direction : {TTileDirection::TopToBottom, TTileDirection::LeftToRight}) {
        const bool vertical = direction == TTileDirection::TopToBottom;
        SCOPED_TRACE(vertical);
        TDeskMdiArea area;
        area.resize(600, 400);
        area.show();
        for (int i = 0; i < 3; ++i) {
            auto* content = new QWidget;
            content->setMinimumSize(250, 250);
            area.addSubWindow(content)->show();
        }
        area.Tile(direction);
        QApplication::processEvents();
        const QSize room = area.viewport()->size();
        for (QMdiSubWindow* child : area.subWindowList()) {
            if (vertical) {
                EXPECT_LE(child->geometry().right(), room.width());
            } else {
                EXPECT_LE(child->geometry().bottom(), room.height());
            }
        }
    }
}

// A window of fixed size opened while another child is maximised keeps its
// size, however it becomes the active one, and the maximised one stays so.
TEST_F(MainWindowStartup, FixedWindowKeepsItsSizeBesideAMaximisedOne) {
    TMainWindowRig rig(folder, {});
    rig.window->setGeometry(0, 0, 1000, 700);
    rig.window->show();
    QMdiArea* area = rig.window->MdiArea();
    QMdiSubWindow* large = area->addSubWindow(new QWidget);
    large->showMaximized();
    auto* content = new TDeviceWindow({rig.window->Link(), rig.boxes});
    auto* text = new QLabel(QStringLiteral("Новый пароль"));
    text->setFixedSize(320, 160);
    (new QVBoxLayout(content))->addWidget(text);
    QMdiSubWindow* fixed = ShowFixedDeviceWindow(*area, content);
    const std::function<void()> activations[] = {
        [] {},
        [&] {
            area->setActiveSubWindow(large);
            area->setActiveSubWindow(fixed);
        },
        [&] { area->activateNextSubWindow(); },
    };
    for (size_t i = 0; i < std::size(activations); ++i) {
        SCOPED_TRACE(i);
        activations[i]();
        QApplication::processEvents();
        EXPECT_FALSE(fixed->isMaximized());
        EXPECT_EQ(content->size(), content->sizeHint());
        EXPECT_LT(fixed->width(), content->width() + 40) << "no frame much larger than its content";
        EXPECT_LT(fixed->height(), content->height() + 60);
    }
    EXPECT_TRUE(large->isMaximized());
    rig.window->close();
}

// Every arrangement keeps each child at or above its minimum size (a window
// of fixed size at its size) and inside the area, which scrolls to the
// children that cannot all fit. Cascaded, a window keeps at least half the
// area: it is not shrunk to its size hint.
TEST(DeskMdiArea, ArrangementsKeepEveryChildWholeAndReachable) {
    App();
    struct TChild {
        QSize minimum;
        bool fixed = false;
    };
    struct TSet {
        const char* name;
        std::vector<TChild> children;
    } sets[] = {
        {"a parameter window and four small ones",
         {{QSize(460, 300)}, {QSize(140, 100)}, {QSize(140, 100)}, {QSize(140, 100)}, {QSize(140, 100)}}},
        {"fixed among sizeable", {{QSize(300, 180), true}, {QSize(200, 150)}, {QSize(200, 150)}}},
        {"more than fit", {{QSize(300, 250)}, {QSize(300, 250)}, {QSize(300, 250)}, {QSize(300, 250)}}},
    };
    const std::pair<const char*, std::function<void(TDeskMdiArea&)>> arrangements[] = {
        {"cascade", [](TDeskMdiArea& area) { area.Cascade(); }},
        {"top to bottom", [](TDeskMdiArea& area) { area.Tile(TTileDirection::TopToBottom); }},
        {"left to right", [](TDeskMdiArea& area) { area.Tile(TTileDirection::LeftToRight); }},
    };
    for (const TSet& set : sets) {
        for (const auto& [arrangement, arrange] : arrangements) {
            SCOPED_TRACE(std::string(set.name) + ", " + arrangement);
            TDeskMdiArea area;
            area.resize(900, 560);
            area.show();
            std::vector<QMdiSubWindow*> children;
            for (const TChild& c : set.children) {
                auto* content = new QWidget;
                if (c.fixed)
                    content->setFixedSize(c.minimum);
                else
                    content->setMinimumSize(c.minimum);
                QMdiSubWindow* child = area.addSubWindow(content);
                child->showMaximized();  // as the parameter window opens
                children.push_back(child);
            }
            arrange(area);
            QApplication::processEvents();
            const QSize view = area.viewport()->size();
            const QRect reachable(0, 0, view.width() + area.horizontalScrollBar()->maximum(),
                                  view.height() + area.verticalScrollBar()->maximum());
            for (size_t i = 0; i < children.size(); ++i) {
                SCOPED_TRACE(i);
                const QSize content = children[i]->widget()->size();
                EXPECT_FALSE(children[i]->isMaximized());
                EXPECT_GE(content.width(), set.children[i].minimum.width());
                EXPECT_GE(content.height(), set.children[i].minimum.height());
                if (set.children[i].fixed) {
                    EXPECT_EQ(content, set.children[i].minimum);
                }
                EXPECT_TRUE(reachable.contains(children[i]->geometry())) << children[i]->geometry().x();
                if (std::string(arrangement) == "cascade" && !set.children[i].fixed) {
                    EXPECT_GE(children[i]->width(), view.width() / 2);
                    EXPECT_GE(children[i]->height(), view.height() / 2);
                }
            }
        }
    }
}

// While a dialog or a pop-up menu is open no leave event reaches the
// buttons under it; when it closes, a button the pointer has left loses its
// hover frame, on the tool bar and on the side bar alike.
TEST_F(MainWindowStartup, HoverFramesClearWhenAMenuOrDialogCloses) {
    TMainWindowRig rig(folder, {});
    rig.window->setGeometry(0, 0, 1000, 700);
    rig.window->show();
    QApplication::processEvents();
    const auto buttonOf = [&](const char* bar, const char* action) {
        auto* toolBar = rig.window->findChild<QToolBar*>(bar);
        return toolBar ? toolBar->widgetForAction(rig.window->findChild<QAction*>(action)) : nullptr;
    };
    QWidget* buttons[] = {buttonOf("RequestsBar", "dxBarLargeButton7"), buttonOf("ObjectBar", "dxBarButton1"),
                          buttonOf("SideBarMain", "SideBarParams")};
    const std::pair<const char*, std::function<void()>> openAndClose[] = {
        {"a dialog",
         [&] {
             QDialog dialog(rig.window.get());
             dialog.setModal(true);
             dialog.show();
             QApplication::processEvents();
         }},
        {"a pop-up menu",
         [&] {
             QMenu menu(rig.window.get());
             menu.addAction(QStringLiteral("Как текст"));
             menu.popup(rig.window->mapToGlobal(QPoint(300, 300)));
             QApplication::processEvents();
         }},
    };
    // The pointer rests on the status bar, away from every button.
    QCursor::setPos(rig.window->mapToGlobal(QPoint(500, 690)));
    for (QWidget* button : buttons) {
        ASSERT_NE(button, nullptr);
        for (const auto& [name, run] : openAndClose) {
            SCOPED_TRACE(button->objectName().toStdString() + " " + name);
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
            QCoreApplication::sendEvent(button, &enter);
            ASSERT_TRUE(button->underMouse());
            run();
            for (int round = 0; round < 50 && button->underMouse(); ++round)
                QApplication::processEvents();
            EXPECT_FALSE(button->underMouse());
        }
    }
    rig.window->close();
}

}  // namespace
