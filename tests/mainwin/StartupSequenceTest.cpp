// The start-up and the change of station without a window: TStartupLogic
// over sample station tables in a temporary program folder and a real link
// host, with the station dialog, the boxes and the program starter scripted.
#include "MainWinTestSupport.h"
#include "RecordingLinkUi.h"
#include "TestFiles.h"
#include "TraceCapture.h"

#include "mainwin/LinkSettings.h"
#include "mainwin/MainLinkUi.h"
#include "mainwin/StartupLogic.h"
#include "stations/StationRoute.h"

#include <QDir>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

namespace {

// The window's side: the dialog picks the station it is told, and what the
// window would show is kept.
class TStartupUi : public IStartupUi {
public:
    std::optional<int32_t> dialogChoice;  // nothing: cancelled
    int stationDialogs = 0;
    QString station = kNoStationCaption;
    QString route = kRouteCaption;
    QStringList documents;
    bool closed = false;

    std::optional<TStancDescription> SelectStation(TStationChooser& chooser) override {
        ++stationDialogs;
        if (!dialogChoice)
            return std::nullopt;
        return chooser.Find(*dialogChoice);
    }
    void ShowStation(const QString& name) override { station = name; }
    void ShowRoute(const QString& caption) override { route = caption; }
    void ShowDocuments(const std::vector<TDocumentItem>& items) override {
        for (const TDocumentItem& item : items)
            documents << item.Caption;
    }
    void CloseWindow() override { closed = true; }
};

// The start-up of a program folder with its settings applied to the host.
struct TStartupRig : TCoreApplicationFirst {
    TStartupRig(const TProgramFolder& folder, QStringList arguments)
        : logic(host, ui, boxes, starter, {folder.Path(), std::move(arguments)}) {
        TIniFile ini;
        ini.Load(DeskSettingsPath(folder.Path()));
        ApplyLinkSettings(ReadDeskSettings(ini, folder.Path()), host.State(), host.PortSettings());
        linkUi.confirmPassword = true;
        linkUi.passwordToEnter = 777;
    }

    TRecordingUi linkUi;
    TQtLinkEnvironment environment;
    TLinkHost host{linkUi, environment};
    TStartupUi ui;
    TScriptedMessageBoxes boxes;
    TRecordingStarter starter;
    TStartupLogic logic;
};

class StartupSequence : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WriteSampleTables("127.0.0.1", 4711);
        folder.WriteProgram("other/tc3conf", "#!/bin/sh\n");
        // Port type 4: nothing is opened at start.
        folder.WriteIni("[Others]\nGlobalPortTyp=4\n");
        QDir(folder.Path()).mkpath("Doc");
        WriteFile(QDir(folder.Path()).filePath("Doc/manual.pdf"), {});
    }
    TProgramFolder folder;
};

TEST_F(StartupSequence, StationIdsOnTheCommandLine) {
    struct Case {
        QStringList args;
        QString station;
        int stationDialogs;
    };
    const Case cases[] = {
        {{"1"}, "Котельная №1", 0},
        {{"$3"}, "Подстанция Северная", 0},
        {{"42"}, "Не выбран", 0},  // unknown: no station, no dialog
        {{"-devpool", "2"}, "Не выбран", 1},
        {{"-1"}, "Не выбран", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        TStartupRig rig(folder, c.args);
        rig.logic.Start();
        EXPECT_EQ(rig.ui.station, c.station);
        EXPECT_EQ(rig.logic.StationLoaded(), c.station != kNoStationCaption);
        EXPECT_EQ(rig.ui.stationDialogs, c.stationDialogs);
        EXPECT_EQ(rig.linkUi.passwordDialogs, c.stationDialogs ? 0 : 1);  // the cancelled dialog ends the start-up
        EXPECT_TRUE(rig.starter.starts.empty());
        EXPECT_EQ(rig.ui.documents, QStringList{"manual.pdf"});
        EXPECT_TRUE(rig.boxes.Shown().empty());
    }
}

TEST_F(StartupSequence, LoadedStationShowsItsRouteAndAddress) {
    TStartupRig rig(folder, {"3"});
    rig.logic.Start();
    EXPECT_EQ(rig.ui.route, "Маршрут  -  Модем");
    const TSelectedState& selected = *rig.host.GetSelectedState();
    EXPECT_EQ(selected.Station.Id, 3);
    EXPECT_EQ(selected.Station.Num, 103);
    EXPECT_EQ(rig.host.PortSettings().Net.IPAddress, "");
    EXPECT_EQ(rig.host.PortSettings().Net.IPPort, 0);
    EXPECT_EQ(rig.host.GetPasswordPtr()->Password, 777);
    EXPECT_TRUE(rig.host.GetPasswordPtr()->Entered);

    TStartupRig first(folder, {"1"});
    first.logic.Start();
    EXPECT_EQ(first.ui.route, "Маршрут  -  Прямой по TCP");
    EXPECT_EQ(first.host.PortSettings().Net.IPAddress, "127.0.0.1");
    EXPECT_EQ(first.host.PortSettings().Net.IPPort, 4711);
}

TEST_F(StartupSequence, StationWithoutChosenRoute) {
    TStationFixture fixture = SampleStationFixture({});
    fixture.Routes.clear();
    folder.WriteTables(fixture);
    TStartupRig rig(folder, {"1"});
    rig.logic.Start();
    EXPECT_EQ(rig.ui.route, "Маршрут не задан");
}

// The station stays chosen without its route; the box says the database
// failed and the console's trace says why.
TEST_F(StartupSequence, StationWhoseRoutesCannotBeReadIsReported) {
    TStartupRig rig(folder, {"1"});
    ASSERT_TRUE(QFile::remove(QDir(folder.Data()).filePath("Path.db")));
    TTraceCapture trace;
    rig.logic.Start();
    EXPECT_EQ(rig.ui.station, "Котельная №1");
    EXPECT_EQ(rig.ui.route, kRouteCaption) << "no route shown";
    EXPECT_EQ(rig.boxes.Errors(), QStringList{kDatabaseErrorText});
    EXPECT_TRUE(trace.Says("desk.console", QDir(folder.Data()).filePath("Path.db")));
}

TEST_F(StartupSequence, CancelledDialogStillSetsTheFolderAndTheDocuments) {
    TStartupRig rig(folder, {});
    rig.logic.Start();
    EXPECT_EQ(rig.ui.stationDialogs, 1);
    EXPECT_EQ(rig.linkUi.passwordDialogs, 0);
    EXPECT_FALSE(rig.logic.StationLoaded());
    TPathCollection paths;
    rig.host.GetPathCollection(paths);
    EXPECT_EQ(paths.ConfigDB, folder.Data());
    EXPECT_EQ(rig.ui.documents, QStringList{"manual.pdf"});
}

TEST_F(StartupSequence, DialogChoiceLoadsTheStation) {
    TStartupRig rig(folder, {});
    rig.ui.dialogChoice = 1;
    rig.logic.Start();
    EXPECT_EQ(rig.ui.station, "Котельная №1");
    EXPECT_EQ(rig.linkUi.passwordDialogs, 1);
    EXPECT_TRUE(rig.logic.StationLoaded());
}

TEST_F(StartupSequence, OtherTypeIsHandedOverOrReported) {
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts);
        TStartupRig rig(folder, {"2"});
        rig.starter.result = starts;
        rig.logic.Start();
        ASSERT_EQ(rig.starter.starts.size(), 1u);
        EXPECT_EQ(rig.starter.starts[0].Arguments, QStringList{"2"});
        EXPECT_EQ(rig.ui.closed, starts);
        EXPECT_EQ(rig.linkUi.passwordDialogs, 0);
        EXPECT_EQ(rig.ui.station, "Не выбран");
        if (starts) {
            EXPECT_TRUE(rig.boxes.Shown().empty());
        } else {
            // Closing after a failed start would leave the operator with
            // nothing: the program says so and stays usable.
            ASSERT_EQ(rig.boxes.Shown().size(), 1u);
            EXPECT_EQ(rig.boxes.Shown()[0].Text, HandOverFailedText(QDir(folder.Path()).filePath("other/tc3conf")));
            EXPECT_EQ(rig.ui.documents, QStringList{"manual.pdf"});
        }
    }
}

TEST_F(StartupSequence, ChangingStationAsksBeforeHandingOver) {
    TStartupRig rig(folder, {"1"});
    rig.logic.Start();
    rig.ui.dialogChoice = 2;
    rig.boxes.Answer(TMessageAnswer::No);
    rig.logic.ChangeStation();
    ASSERT_EQ(rig.boxes.Shown().size(), 1u);
    EXPECT_EQ(rig.boxes.Shown()[0].Caption, "Предупреждение");
    EXPECT_EQ(rig.boxes.Shown()[0].Buttons, TMessageButtons::YesNo);
    EXPECT_TRUE(rig.starter.starts.empty());
    EXPECT_EQ(rig.ui.station, "Котельная №1");

    rig.boxes.Answer(TMessageAnswer::Yes);
    rig.logic.ChangeStation();
    ASSERT_EQ(rig.starter.starts.size(), 1u);
    EXPECT_EQ(rig.starter.starts[0].Arguments, QStringList{"2"});
    EXPECT_TRUE(rig.ui.closed);

    // A station of our own type is loaded without a question.
    TStartupRig other(folder, {"1"});
    other.logic.Start();
    other.ui.dialogChoice = 3;
    other.logic.ChangeStation();
    EXPECT_EQ(other.ui.station, "Подстанция Северная");
    EXPECT_TRUE(other.boxes.Shown().empty());
}

// The serial port opens at start; a request started from the password
// dialog's events (the operator's click, or auto-poll) may open it and dial
// first. The start-up leaves that port as it is: opened a second time it
// failed, and every later send (the hang-up at close too) was refused.
TEST_F(StartupSequence, PortAlreadyOpenedByARequestStaysOpen) {
    int master = -1, slave = -1;
    char device[64] = {};
    ASSERT_EQ(::openpty(&master, &slave, device, nullptr, nullptr), 0);
    folder.WriteIni(QStringLiteral("[COMPORT]\nPort=%1\n[Others]\nGlobalPortTyp=0\n").arg(device).toUtf8());
    TStartupRig rig(folder, {"1"});
    rig.linkUi.onPassword = [&] { EXPECT_TRUE(rig.host.OpenPort()); };
    rig.logic.Start();
    EXPECT_EQ(rig.linkUi.passwordDialogs, 1);
    EXPECT_TRUE(rig.host.PortOpen());
    rig.host.ClosePort();
    ::close(slave);
    ::close(master);
}

// The link's error boxes end as the exception display ends them: the
// socket's own error text gets its full stop, the link's exclamations stay.
TEST(MainLinkUi, ErrorBoxesEndWithAFullStop) {
    TCommandStates commands;
    TScriptedMessageBoxes boxes;
    TMainLinkUi ui(commands, boxes, [](TDevicePassword&) {});
    const std::pair<const char*, const char*> cases[] = {
        {"Отказано в соединении", "Отказано в соединении."},
        {"Не удалось создать канал до контроллера!", "Не удалось создать канал до контроллера!"},
        {"Хост не найден.", "Хост не найден."},
    };
    for (const auto& [shown, boxed] : cases)
        ui.ShowErrorMessage(QString::fromUtf8(shown));
    ASSERT_EQ(boxes.Shown().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(boxes.Shown()[i].Text, QString::fromUtf8(cases[i].second));
        EXPECT_EQ(boxes.Shown()[i].Caption, QStringLiteral("Ошибка"));
    }
}

}  // namespace
