// The main window's creation and start-up, offscreen, over sample station
// tables in a temporary program folder, with the dialogs and boxes scripted.
#include "MainWinTestSupport.h"

#include "messages/TC65Consts.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QToolBar>

#include <gtest/gtest.h>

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

}  // namespace
