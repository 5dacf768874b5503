/*
 * Tests the console services without a screen or real dialogs. TScriptedMessageBoxes records every
 * box request in order and hands out scripted answers. TStringListLogLines collects the lines
 * TLoger shows in its pane. RunInChild runs a log rewrite in a separate process, so a full disk
 * during the rewrite can be checked without touching the test process. The remaining tests cover
 * the depth limit of FindFilesRecursive and how uncaught exceptions are turned into error boxes.
 */
#include "ConsoleUtilities.h"
#include "Loger.h"
#include "MessageBoxes.h"
#include "ScriptedMessageBoxes.h"

#include "ChildProcess.h"
#include "QtPrinters.h"

#include "PlatformTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(MessageBoxes, TheHelpersShowTheirCaptionsIconsAndButtons) {
    // Answer scripts one reply, which the first AskYesNo uses up, so q1 gets Yes and q2 finds the
    // script empty.
    TScriptedMessageBoxes boxes;
    boxes.ShowError(QStringLiteral("e"));
    boxes.ShowInfo(QStringLiteral("i"));
    boxes.ShowErrorMessage(QStringLiteral("m"));
    boxes.Answer(TMessageAnswer::Yes);
    EXPECT_TRUE(boxes.AskYesNo(QStringLiteral("q1")));
    EXPECT_FALSE(boxes.AskYesNo(QStringLiteral("q2")));  // nothing scripted: No
    using R = TMessageBoxRequest;
    // ShowError and ShowErrorMessage produce identical requests apart from the text, and questions
    // are recorded in Shown just like plain messages, in call order.
    EXPECT_EQ(boxes.Shown(),
              (std::vector<R>{
                  {QStringLiteral("Ошибка"), "e", TMessageIcon::Error, TMessageButtons::Ok},
                  {QStringLiteral("Информация"), "i", TMessageIcon::Information, TMessageButtons::Ok},
                  {QStringLiteral("Ошибка"), "m", TMessageIcon::Error, TMessageButtons::Ok},
                  {QStringLiteral("Подтверждение"), "q1", TMessageIcon::Question, TMessageButtons::YesNo},
                  {QStringLiteral("Подтверждение"), "q2", TMessageIcon::Question, TMessageButtons::YesNo},
              }));
}

TEST(Loger, ThePaneKeepsTheNewest200Lines) {
    TStringListLogLines pane;
    TLoger log(QString(), &pane);
    for (int i = 1; i <= 201; ++i)
        log.Add(QStringLiteral("line %1").arg(i), 1);
    ASSERT_EQ(pane.Count(), 200);
    EXPECT_EQ(pane.Lines().first(), QStringLiteral("line 2"));
    EXPECT_EQ(pane.Lines().last(), QStringLiteral("line 201"));
    // An empty message is still a line. It takes the last place and pushes out the oldest, so the
    // count stays at 200.
    log.Add(QString(), 1);
    EXPECT_EQ(pane.Lines().last(), QString());
    EXPECT_EQ(pane.Count(), 200);
}

TEST(Loger, TheFileKeepsBetween200And250LinesOfItsLevels) {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("desk.log"));
    WriteFile(path, "old 1\nold 2\n");
    // With no pane, entries go only to the file, which already holds two lines that count toward
    // its limit.
    TLoger log(path, nullptr);
    // Per the expected file contents, an entry of level 2 never reaches the file, while level 1
    // entries do.
    log.Add(QStringLiteral("other level"), 2);
    for (int i = 1; i <= 249; ++i)
        log.Add(QStringLiteral("line %1").arg(i), 1);
    QStringList lines = QString::fromUtf8(ReadFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 2 old + 249 new = 251: the oldest 50 go, 201 remain.
    ASSERT_EQ(lines.size(), 201);
    EXPECT_EQ(lines.first(), QStringLiteral("line 49"));
    EXPECT_FALSE(lines.contains(QStringLiteral("other level")));
}

TEST(Loger, ARewriteOnAFullDiskLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("desk.log"));
    QByteArray before;
    // kMaxLines + kTrimCount lines are the most the file holds without a rewrite, so the single
    // Add in the child is what triggers one.
    for (int i = 1; i <= TLoger::kMaxLines + TLoger::kTrimCount; ++i)
        before += "line " + QByteArray::number(i) + "\n";
    WriteFile(path, before);
    // The 251st line makes the log rewrite the file without its oldest 50.
    const TChildRun run = RunInChild(
        [&] {
            TStringListLogLines pane;
            TLoger log(path, &pane);
            log.Add(QStringLiteral("one line too many"), 1);
            return pane.Lines();
        },
        {1024});
    // Ended is checked first so that a child that died reports its Failure text rather than an
    // empty line list.
    ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
    EXPECT_EQ(run.Lines, QStringList{QStringLiteral("one line too many")}) << "the pane has it all the same";
    // The byte comparison requires a failed rewrite to leave neither a partial trim nor the new
    // line in the file.
    EXPECT_TRUE(ReadFile(path) == before) << "the file changed";
}

TEST(Loger, AFileThatCannotBeOpenedLeavesThePaneWorking) {
    QTemporaryDir dir;
    TStringListLogLines pane;
    // Giving a folder as the log path makes every file open fail, which must not stop the pane
    // from getting the line.
    TLoger log(dir.path(), &pane);  // a folder, not a file
    log.Add(QStringLiteral("still shown"), 1);
    EXPECT_EQ(pane.Lines(), QStringList{QStringLiteral("still shown")});
}

// Matching ignores case, so B.SO matches *.so. The folder plug.so is searched but never listed
// itself. Levels counts how many folders below the pattern's own folder are searched.
TEST(FindFilesRecursive, DescendsAsDeepAsTheLevelsAllow) {
    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char* name : {"a.so", "B.SO", "notes.txt", "sub/c.so", "sub/deeper/d.so", "plug.so/e.so"}) {
        QString path = root.filePath(QString::fromLatin1(name));
        root.mkpath(QFileInfo(path).path());
        WriteFile(path, "x");
    }
    const QString base = dir.path() + QLatin1Char('/');
    struct Case {
        int levels;
        QStringList found;
    } cases[] = {
        {0, {"B.SO", "a.so"}},
        {1, {"B.SO", "a.so", "plug.so/e.so", "sub/c.so"}},
        {2, {"B.SO", "a.so", "plug.so/e.so", "sub/c.so", "sub/deeper/d.so"}},
    };
    // Results are appended after what the list already holds. A folder's own matches come first,
    // ordered with capitals before lower case, followed by each subfolder's matches.
    for (const auto& c : cases) {
        QStringList list{QStringLiteral("kept")};
        EXPECT_TRUE(FindFilesRecursive(base + QStringLiteral("*.so"), c.levels, list));
        QStringList expected{QStringLiteral("kept")};
        for (const QString& name : c.found)
            expected << base + name;
        EXPECT_EQ(list, expected) << "levels " << c.levels;
    }
    QStringList untouched{QStringLiteral("kept")};
    // A pattern whose folder does not exist returns false and adds nothing.
    EXPECT_FALSE(FindFilesRecursive(base + QStringLiteral("missing/*.so"), 3, untouched));
    EXPECT_EQ(untouched, QStringList{QStringLiteral("kept")});
}

// A full stop is appended only when the last character's code is above that of the full stop. Thus
// '7', letters and '?' get one, while '!', ')' and '.' itself do not. An empty message stays
// empty.
TEST(ExceptionDisplay, AFullStopFollowsALastCharacterAboveIt) {
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Нет связи", "Нет связи."}, {"Готово!", "Готово!"}, {"Конец.", "Конец."}, {"", ""},
        {"код 7", "код 7."},         {"(сбой)", "(сбой)"},   {"да?", "да?."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExceptionDisplayText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

TEST(ExceptionDisplay, AnAbortShowsNothingAndOthersShowAsErrors) {
    TScriptedMessageBoxes boxes;
    // EAbort is a silent cancel, so no box is shown.
    ShowUncaughtException(std::make_exception_ptr(EAbort()), boxes);
    EXPECT_TRUE(boxes.Shown().empty());
    ShowUncaughtException(std::make_exception_ptr(std::runtime_error("Нет связи")), boxes);
    // An exception that is not a standard one (here an int) still produces an error box with some
    // non-empty text under the error caption.
    ShowUncaughtException(std::make_exception_ptr(42), boxes);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0], (TMessageBoxRequest{kErrorCaption, QStringLiteral("Нет связи."), TMessageIcon::Error,
                                                    TMessageButtons::Ok}));
    EXPECT_EQ(boxes.Shown()[1].Caption, kErrorCaption);
    EXPECT_EQ(boxes.Shown()[1].Icon, TMessageIcon::Error);
    EXPECT_FALSE(boxes.Shown()[1].Text.isEmpty());
}

}  // namespace
