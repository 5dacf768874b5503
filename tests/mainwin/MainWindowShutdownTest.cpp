// The main window's close, offscreen: refused while a request runs and let
// through once it ends, auto-poll stopped; and what the window leaves
// behind: only the kept settings written back, the keys of
// "Configurators.ini" in their order as an independent reader (Python's
// configparser) sees them, unknown keys kept, a maximised window's normal
// bounds kept, and a settings file that cannot be written reported and left
// as it was while the window still closes.
#include "MainWinTestSupport.h"

#include "ChildProcess.h"
#include "DebianPython.h"
#include "TestFiles.h"

#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

#include <gtest/gtest.h>

#include <map>

namespace {

// "section key=value" for every key, in the file's order, as configparser
// reads it (names as written).
QStringList ReadWithConfigParser(const QString& path) {
    static const char* script =
        "import configparser, sys\n"
        "p = configparser.RawConfigParser()\n"
        "p.optionxform = str\n"
        "p.read(sys.argv[1], encoding='utf-8')\n"
        "for s in p.sections():\n"
        "    for k, v in p.items(s):\n"
        "        print(s, k + '=' + v)\n";
    return QString::fromUtf8(RunDebianPython(script, {path})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList Names(const QStringList& lines) {
    QStringList names;
    for (const QString& line : lines)
        names << line.section(QLatin1Char('='), 0, 0);
    return names;
}

class MainWindowShutdown : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    TProgramFolder folder;
};

TEST_F(MainWindowShutdown, KeysAreWrittenInTheirOrderAndUnknownOnesStay) {
    struct TCase {
        const char* name;
        QByteArray before;
        QStringList names;  // "section key" in the file's order afterwards
    };
    const QStringList kept = {"View Maximize",
                              "View Left",
                              "View Top",
                              "View Height",
                              "View Width",
                              "COMPORT Port",
                              "COMPORT BaudRate",
                              "COMPORT Stopbits",
                              "COMPORT Parity",
                              "COMPORT Databits",
                              "COMPORT ModemIni",
                              "COMPORT bCarrierDetect",
                              "COMPORT CommTicketOff",
                              "VIRTUALPORT vPortNum",
                              "VIRTUALPORT vPortTyp",
                              "VIRTUALPORT vPortPacketTyp",
                              "VIRTUALPORT vPortRezerv",
                              "COMSERVER COMPortNum",
                              "COMSERVER MashineName"};
    const QStringList others = {"Others GlobalPortTyp", "Others LogListBox", "Others NRefreshSave"};
    const TCase cases[] = {
        {"no file before", {}, kept + others},
        {"a file with keys of its own", "[Mine]\nOwn=1\n[Others]\nTimeOutData=9\nUnknown=keep\n",
         QStringList{"Mine Own", "Others TimeOutData", "Others Unknown"} + others + kept},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TProgramFolder program;
        if (!c.before.isNull())
            program.WriteIni(c.before);
        TMainWindowRig rig(program, {});
        EXPECT_TRUE(rig.window->close());
        const QStringList lines = ReadWithConfigParser(DeskSettingsPath(program.Path()));
        EXPECT_EQ(Names(lines), c.names);
        if (!c.before.isNull()) {
            EXPECT_TRUE(lines.contains("Mine Own=1"));
            EXPECT_TRUE(lines.contains("Others TimeOutData=9"));
            EXPECT_TRUE(lines.contains("Others Unknown=keep"));
        }
        EXPECT_TRUE(lines.contains("COMPORT ModemIni=AT&FE0&D2&KS0=0S37=6&W"));
    }
}

TEST_F(MainWindowShutdown, MaximisedWindowKeepsItsNormalBounds) {
    folder.WriteIni("[View]\nLeft=10\nTop=20\nHeight=500\nWidth=700\nMaximize=0\n");
    TMainWindowRig rig(folder, {});
    rig.window->showMaximized();
    EXPECT_TRUE(rig.window->close());
    const QStringList lines = ReadWithConfigParser(DeskSettingsPath(folder.Path()));
    for (const char* line : {"View Left=10", "View Top=20", "View Height=500", "View Width=700", "View Maximize=1"})
        EXPECT_TRUE(lines.contains(line)) << line;
}

TEST_F(MainWindowShutdown, NormalWindowWritesItsBounds) {
    TMainWindowRig rig(folder, {});
    rig.window->setGeometry(30, 40, 800, 600);
    rig.window->show();
    // "Left" and "Top" are the frame's place, as the window reads them back.
    const QPoint place = rig.window->pos();
    const int width = rig.window->width();
    EXPECT_TRUE(rig.window->close());
    const QStringList lines = ReadWithConfigParser(DeskSettingsPath(folder.Path()));
    EXPECT_TRUE(lines.contains("View Maximize=0"));
    EXPECT_TRUE(lines.contains(QStringLiteral("View Left=%1").arg(place.x())));
    EXPECT_TRUE(lines.contains(QStringLiteral("View Top=%1").arg(place.y())));
    EXPECT_TRUE(lines.contains(QStringLiteral("View Width=%1").arg(width)));
}

// A place the start refused or cut to the screen is not what goes back:
// the file gets the window's real place, so the next start is sound.
TEST_F(MainWindowShutdown, RefusedPlaceIsNotWrittenBack) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QByteArray places[] = {
        "[View]\nLeft=-2147483648\nTop=0\nWidth=2147483647\nHeight=480\n",
        "[View]\nLeft=10\nTop=0\nWidth=640\nHeight=2147483647\n",
        "[View]\nLeft=0\nTop=-2147483648\nWidth=2147483647\nHeight=2147483647\n",
    };
    for (const QByteArray& place : places) {
        SCOPED_TRACE(place.toStdString());
        TProgramFolder program;
        program.WriteIni(place);
        TMainWindowRig rig(program, {});
        rig.window->show();
        EXPECT_TRUE(rig.window->close());
        std::map<QString, int64_t> view;
        for (const QString& line : ReadWithConfigParser(DeskSettingsPath(program.Path())))
            if (line.startsWith("View "))
                view[line.section(QLatin1Char('='), 0, 0).mid(5)] = line.section(QLatin1Char('='), 1).toLongLong();
        EXPECT_TRUE(screen.contains(QPoint(int(view["Left"]), int(view["Top"]))));
        EXPECT_LE(view["Left"] + view["Width"], screen.right() + 1);
        EXPECT_LE(view["Top"] + view["Height"], screen.bottom() + 1);
    }
}

// A full disk at close (a child's file-size limit stands in for it): the
// file keeps what it held, byte for byte, and the operator is told which
// file and why, in a box and in the log; the window closes all the same.
TEST_F(MainWindowShutdown, SettingsThatCannotBeWrittenAreReportedAndTheWindowCloses) {
    const QByteArray before =
        "; kept by hand\n[Path]\nConfigDB=/srv/stations\n[COMPORT]\nPort=/dev/ttyUSB0\nBaudRate=19200\n";
    folder.WriteIni(before);
    TMainWindowRig rig(folder, {});
    rig.window->show();
    const TChildRun run = RunInChild(
        [&] {
            const bool closed = rig.window->close();
            QStringList lines{closed && !rig.window->isVisible() ? "closed" : "still open"};
            for (const TMessageBoxRequest& box : rig.boxes.Shown())
                lines << box.Caption + " | " + box.Text;
            return lines + rig.window->findChild<QPlainTextEdit*>("LogListBox")->toPlainText().split('\n');
        },
        {64});
    ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
    const QString path = DeskSettingsPath(folder.Path());
    const QString said = QStringLiteral("Не удаётся записать файл «%1»: %2.").arg(path, qt_error_string(EFBIG));
    ASSERT_GE(run.Lines.size(), 3);
    EXPECT_EQ(run.Lines[0], "closed");
    EXPECT_EQ(run.Lines[1], "Ошибка | " + said);
    EXPECT_TRUE(run.Lines.last().endsWith(said)) << run.Lines.last().toStdString();
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(MainWindowShutdown, CloseWritesBackTheKeptSettingsOnly) {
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

TEST_F(MainWindowShutdown, CloseIsRefusedWhileARequestRunsAndRetried) {
    folder.WriteIni("[Others]\nGlobalPortTyp=4\n");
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

TEST_F(MainWindowShutdown, CloseStopsAutoPoll) {
    folder.WriteIni("[Others]\nGlobalPortTyp=4\n");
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

}  // namespace
