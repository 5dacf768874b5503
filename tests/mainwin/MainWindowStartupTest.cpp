// The main window's start-up, offscreen, over sample station tables in a
// temporary program folder, with the dialogs and boxes scripted: what the
// window shows of the station and its documents, the hand-over to another
// configurator, and the settings that switch its features.
#include "SampleWindowTest.h"
#include "TestFiles.h"

#include "messages/TC65Consts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

QStringList DocumentCaptions(TDeskMainForm& window) {
    QStringList captions;
    for (QAction* action : window.findChildren<QAction*>("Document"))
        captions << action->text();
    return captions;
}

class MainWindowStartup : public TSampleWindowTest {
protected:
    void SetUp() override {
        TSampleWindowTest::SetUp();
        ASSERT_TRUE(QDir(folder.Path()).mkpath("Doc"));
        WriteFile(QDir(folder.Path()).filePath("Doc/manual.pdf"), {});
    }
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

}  // namespace
