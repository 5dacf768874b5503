// Something other than a regular file (a FIFO with no writer, a link to
// /dev/zero, a folder) where the start reads one by itself: in the place of
// "Configurators.ini" the window comes up on the defaults with a line in the
// log naming the file, and at close it writes nothing over it and says so;
// in the place of the station table, the station of the command line is not
// loaded and the log says why. Each window runs in a child process with a
// time limit, since a start that blocks in an open or reads for ever must
// fail the test, not hang it.
#include "MainWinTestSupport.h"

#include "ChildProcess.h"
#include "NonRegularFiles.h"
#include "QtPrinters.h"

#include <QDir>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(SettingsFileAtStart, SomethingElseInItsPlaceGivesTheDefaultsAndIsNeverWrittenOver) {
    App();
    const TDeskSettings defaults = ReadDeskSettings(TIniFile(), QStringLiteral("/nowhere"));
    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        TProgramFolder folder;
        const QString path = DeskSettingsPath(folder.Path());
        ASSERT_TRUE(MakeNonRegularFile(path, c.kind));
        const TChildRun run = RunInChild(
            [&] {
                TMainWindowRig rig(folder, {});
                const TDeskSettings& settings = rig.window->Settings();
                QStringList lines{settings.ComPort.Port == defaults.ComPort.Port &&
                                          settings.Others.GlobalPortTyp == defaults.Others.GlobalPortTyp &&
                                          settings.View.Width == defaults.View.Width
                                      ? "defaults"
                                      : "not the defaults"};
                rig.window->show();
                lines << (rig.window->close() ? "closed" : "still open");
                for (const TMessageBoxRequest& box : rig.boxes.Shown())
                    lines << "box: " + box.Text;
                return lines + rig.window->findChild<QPlainTextEdit*>("LogListBox")->toPlainText().split('\n');
            },
            {std::nullopt, 30000});
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        ASSERT_EQ(run.Lines.size(), 4) << run.Lines.join('\n').toStdString();
        EXPECT_EQ(run.Lines[0], "defaults");
        EXPECT_EQ(run.Lines[1], "closed");
        EXPECT_TRUE(run.Lines[2].endsWith(
            QStringLiteral("Файл настроек «%1» не прочитан: %2. Программа работает с настройками по умолчанию и не "
                           "запишет их в этот файл при закрытии.")
                .arg(path, QString::fromUtf8(c.refusal))))
            << run.Lines[2].toStdString();
        EXPECT_TRUE(run.Lines[3].endsWith(
            QStringLiteral("Настройки не сохранены: файл «%1» не был прочитан при запуске.").arg(path)))
            << run.Lines[3].toStdString();
        EXPECT_TRUE(IsStillNonRegularFile(path, c.kind));
    }
}

TEST(StationTableAtStart, SomethingElseInItsPlaceLeavesTheStationUnloadedAndSaysWhy) {
    App();
    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        TProgramFolder folder;
        folder.WriteSampleTables();
        const QString table = QDir(folder.Data()).filePath(QStringLiteral("Stanc.db"));
        ASSERT_TRUE(QFile::remove(table));
        ASSERT_TRUE(MakeNonRegularFile(table, c.kind));
        const TChildRun run = RunInChild(
            [&] {
                TMainWindowRig rig(folder, {QStringLiteral("1")});
                rig.window->StartTimerTimer();
                QStringList lines{rig.window->StationCaption(), QString::number(rig.stationDialogs)};
                return lines + rig.window->findChild<QPlainTextEdit*>("LogListBox")->toPlainText().split('\n');
            },
            {std::nullopt, 30000});
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        ASSERT_GE(run.Lines.size(), 3);
        EXPECT_EQ(run.Lines[0], QStringLiteral("Не выбран"));
        EXPECT_EQ(run.Lines[1], QStringLiteral("0")) << "a station was named: no dialog";
        const QString said =
            QStringLiteral("Станция 1 из командной строки не загружена: Файл «%1» не прочитан: это не обычный файл")
                .arg(table);
        EXPECT_FALSE(run.Lines.filter(said).isEmpty()) << run.Lines.join('\n').toStdString();
        EXPECT_TRUE(IsStillNonRegularFile(table, c.kind));
    }
}

}  // namespace
