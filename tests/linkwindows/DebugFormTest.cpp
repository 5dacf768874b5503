// The packet log window offscreen: what the main window's link side hands
// it, the coalesced repaint, its own shortcuts, the fixed-pitch font and
// saving for the owner only.
#include "linkwindows/DebugForm.h"
#include "mainwin/MainLinkUi.h"

#include "ChildProcess.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "WidgetApplication.h"

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class DebugFormTest : public ::testing::Test {
protected:
    // Each test gets a shown form with scripted message boxes, log lines that land in logLines,
    // and a clock that reads the fixture's now, so tests set the time instead of waiting. The form
    // has no parent, and the fixture deletes it.
    DebugFormTest() {
        App();
        form = new TDebugForm(
            nullptr, boxes, [this](const QString& text) { logLines << text; }, [this] { return now; });
        form->show();
    }
    ~DebugFormTest() override { delete form; }

    QString Shown() const { return form->Memo()->toPlainText(); }

    TScriptedMessageBoxes boxes;
    QStringList logLines;
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(9, 0, 0, 0));
    TDebugForm* form = nullptr;
};

}  // namespace

TEST_F(DebugFormTest, ABurstOfBlocksIsShownByOneRepaint) {
    for (int i = 0; i < 50; ++i)
        form->LogRawData(QByteArray(1, char(i)), i % 2 ? TRawDirection::Sent : TRawDirection::Received);
    // Nothing shows right after the burst. The text appears only on a later repaint, and the wait
    // below gives that up to two seconds.
    EXPECT_TRUE(Shown().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown().isEmpty(); }, 2000));
    EXPECT_EQ(Shown(), form->Log().Lines().join('\n'));
}

TEST_F(DebugFormTest, TheTextFollowsTheLogRepaintAfterRepaint) {
    // Each step logs, then the window repaints: lines joined, lines added,
    // the limit passed a little and by far, a clear.
    const struct {
        const char* name;
        int blocks;
        int gapMs;
        bool clearFirst;
    } steps[] = {{"first", 3, 10, false},         {"joined", 2, 10, false},
                 {"new lines", 5, 2000, false},   {"past the limit", 97, 2000, false},
                 {"far past", 250, 2000, false},  {"joined again", 1, 10, false},
                 {"after a clear", 4, 2000, true}};
    // Only the shown text is checked against the log's own lines. The step names say what the gaps
    // and counts are meant to do to the log, and Repaint is called directly so no timer is
    // awaited.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.clearFirst)
            form->Log().Clear();
        for (int i = 0; i < step.blocks; ++i) {
            // The clock moves before each block, so gapMs is the time between blocks as the form
            // sees it.
            now = now.addMSecs(step.gapMs);
            form->LogRawData(QByteArray(1, char(i)), TRawDirection::Received);
        }
        form->Repaint();
        EXPECT_EQ(Shown(), form->Log().Lines().join('\n'));
    }
}

TEST_F(DebugFormTest, ShortcutsActInsideTheWindow) {
    // The window must be active for the shortcuts to reach it, so the test waits for that before
    // pressing keys.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->Memo()->setFocus();
    const struct {
        Qt::Key key;
        TPacketLogMode mode;
        const char* item;
    } cases[] = {{Qt::Key_A, TPacketLogMode::Ascii, "ASCII1"},
                 {Qt::Key_D, TPacketLogMode::Decimal, "Decimal1"},
                 {Qt::Key_H, TPacketLogMode::Hex, "HEX1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QTest::keyClick(form->Memo(), c.key, Qt::ControlModifier);
        EXPECT_EQ(form->Log().Mode(), c.mode);
        EXPECT_TRUE(form->Item(c.item)->isChecked());
    }
    form->LogRawData("AB", TRawDirection::Received);
    // Ctrl+C empties the log here, as the check after it expects.
    QTest::keyClick(form->Memo(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(form->Log().Lines().isEmpty());
}

TEST_F(DebugFormTest, TheTextIsInAFixedPitchFont) {
    EXPECT_TRUE(QFontInfo(form->Memo()->font()).fixedPitch());
    EXPECT_EQ(form->Memo()->font().pointSize(), 8);
}

TEST_F(DebugFormTest, SavedLogIsTheLinesAndOnlyTheOwnerMayReadIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // The file exists beforehand with read for others. The check at the end shows that saving sets
    // the mode to 0600 and does not keep the old one.
    ASSERT_TRUE(existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    existing.close();
    form->LogRawData("\x02\x03", TRawDirection::Sent);
    TLinkPacket packet;
    form->LogPacket(packet, TPacketDirection::Received);
    QString error;
    ASSERT_TRUE(form->SaveTo(path, error)) << error.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds the log lines joined by newlines, with one more newline at the end, in UTF-8.
    EXPECT_EQ(saved.readAll(), (form->Log().Lines().join('\n') + '\n').toUtf8());
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(DebugFormTest, ASaveOnAFullDiskLeavesTheFileAsItWasAndSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    const QByteArray before(2048, 'x');
    WriteFile(path, before);
    for (int i = 0; i < 40; ++i)
        form->LogRawData("\x02\x11\x13\x03", TRawDirection::Received);
    // The save runs in a child process started with {64}. The expected text names EFBIG, so the
    // write fails there on size, and the child returns what the boxes and the log said.
    const TChildRun run = RunInChild(
        [&] {
            form->SaveAs(path);
            return boxes.Lines() + logLines;
        },
        {64});
    ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
    const QString said = QStringLiteral("Не удаётся записать файл «%1»: %2.").arg(path, qt_error_string(EFBIG));
    EXPECT_EQ(run.Lines, QStringList({"error: " + said, said})) << "a box and the same line in the log";
    // The 2048 bytes written first must still be there, so a failed save must not truncate the old
    // file.
    EXPECT_TRUE(ReadFile(path) == before) << "the file changed";
}

TEST(MainLinkUiPacketLog, BlocksReachAnOpenWindowAndNothingElse) {
    App();
    TCommandStates commands;
    TScriptedMessageBoxes boxes;
    TMainLinkUi ui(commands, boxes, [](TDevicePassword&) {});
    // With no packet log window set, the block goes nowhere and leaves no line to count later.
    ui.LogRawBlock(QStringLiteral("RX"), "\x01");  // no window: nothing to record it
    auto* form = new TDebugForm(nullptr, boxes);
    ui.SetPacketLog(form);
    ui.LogRawBlock(QStringLiteral("RX"), "\x02");
    ui.LogRawBlock(QStringLiteral("TX"), "\x03");
    TLinkPacket packet;
    ui.LogPacket(packet, TPacketDirection::Sent);
    // Two raw blocks and one packet make six lines. Only the first three are checked, by their
    // endings.
    ASSERT_EQ(form->Log().Lines().size(), 6);
    EXPECT_TRUE(form->Log().Lines()[0].endsWith(": RX\t02"));
    EXPECT_TRUE(form->Log().Lines()[1].endsWith(": TX\t03"));
    EXPECT_TRUE(form->Log().Lines()[2].endsWith("\tОтправлен пакет"));
    delete form;  // closing it destroys it
    // After the window is deleted the UI drops its pointer, so this block is not written into a
    // destroyed form.
    ui.LogRawBlock(QStringLiteral("RX"), "\x04");
    EXPECT_EQ(ui.PacketLog(), nullptr);
}
