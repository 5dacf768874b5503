// The close of the main window over a fake link and a fake window, which
// write every step into one journal: the first attempt's steps, the
// refusals while a request runs, a dial-up wait lasts or a plug-in is busy,
// and the order of the steps once the close goes through.
#include "mainwin/ShutdownLogic.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TJournal = std::vector<std::string>;

// The tests set the query fields directly; only the actions Abort, HangUp and ClosePort write into
// the shared journal.
class TFakeClosingLink : public IClosingLink {
public:
    explicit TFakeClosingLink(TJournal& journal) : journal_(journal) {}
    bool Closing() override { return closing; }
    void SetClosing() override { closing = true; }
    bool Busy() override { return busy; }
    void Abort() override {
        journal_.push_back("abort");
        abortAsked = true;
    }
    int DialWaitDepth() override { return dialWaitDepth; }
    bool LineConnected() override { return lineConnected; }
    // As the route set-up's hang-up does, it ends by clearing the abort flag.
    void HangUp() override {
        journal_.push_back("hang up");
        lineConnected = false;
        abortAsked = false;
    }
    void ClosePort() override { journal_.push_back("close port"); }

    bool closing = false;
    bool busy = false;
    int dialWaitDepth = 0;
    bool lineConnected = false;
    bool abortAsked = false;

private:
    TJournal& journal_;
};

// ReleasePlugins fails and journals "plug-in busy" while pluginsBusy is set. WriteSettings fails,
// handing back writeError, whenever writeError is non-empty.
class TFakeClosingWindow : public IClosingWindow {
public:
    explicit TFakeClosingWindow(TJournal& journal) : journal_(journal) {}
    void StopAutoPoll() override { journal_.push_back("stop auto-poll"); }
    bool ReleasePlugins() override {
        journal_.push_back(pluginsBusy ? "plug-in busy" : "release plug-ins");
        return !pluginsBusy;
    }
    bool WriteSettings(QString& error) override {
        journal_.push_back("write settings");
        error = writeError;
        return writeError.isEmpty();
    }
    void CloseChildren() override { journal_.push_back("close children"); }

    bool pluginsBusy = false;
    QString writeError;

private:
    TJournal& journal_;
};

// Member order matters: journal_ must exist before link_ and window_ bind to it, and logic_ is
// built last from all three. Sharing one journal shows the interleaving of link and window steps.
class ShutdownLogic : public ::testing::Test {
protected:
    // The journal since the last call.
    TJournal Attempt(bool expectClosed) {
        journal_.clear();
        // EXPECT rather than ASSERT, so the journal is still returned and compared when the result
        // differs.
        EXPECT_EQ(logic_.TryClose(), expectClosed);
        return journal_;
    }

    // The steps of a close that goes through; "stop auto-poll" is missing because only the first
    // attempt records it.
    const TJournal kFinish = {"release plug-ins", "close port", "write settings", "close children"};
    TJournal journal_;
    TFakeClosingLink link_{journal_};
    TFakeClosingWindow window_{journal_};
    TScriptedMessageBoxes boxes_;
    TShutdownLogic logic_{link_, window_, boxes_};
};

TEST_F(ShutdownLogic, IdleWindowClosesAtOnceInOrder) {
    TJournal expected = {"stop auto-poll"};
    expected.insert(expected.end(), kFinish.begin(), kFinish.end());
    EXPECT_EQ(Attempt(true), expected);
    EXPECT_TRUE(link_.closing);
    EXPECT_TRUE(boxes_.Shown().empty());
    // Once closed, TryClose keeps returning true and records nothing.
    EXPECT_TRUE(Attempt(true).empty());  // closed once, never again
}

TEST_F(ShutdownLogic, RefusedWhileSomethingRunsAndTheFirstStepsComeOnce) {
    struct TCase {
        const char* name;
        // Passing true turns the case's blocking condition on, and false turns it off.
        std::function<void(TFakeClosingLink&, TFakeClosingWindow&, bool running)> set;
        TJournal first;  // the steps of the first, refused attempt
        TJournal again;  // of a later refused one
    };
    const TCase cases[] = {
        {"a request runs",
         [](TFakeClosingLink& l, TFakeClosingWindow&, bool running) { l.busy = running; },
         {"stop auto-poll", "abort"},
         {}},
        {"a dial-up wait runs",
         [](TFakeClosingLink& l, TFakeClosingWindow&, bool running) { l.dialWaitDepth = running ? 2 : 0; },
         {"stop auto-poll"},
         {}},
        {"a plug-in is busy",
         [](TFakeClosingLink&, TFakeClosingWindow& w, bool running) { w.pluginsBusy = running; },
         {"stop auto-poll", "plug-in busy"},
         {"plug-in busy"}},
    };
    // Each case builds its own fakes and logic, because the fixture's logic would carry the
    // closing state from one case to the next.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TJournal journal;
        TFakeClosingLink link(journal);
        TFakeClosingWindow window(journal);
        TScriptedMessageBoxes boxes;
        TShutdownLogic logic(link, window, boxes);
        // Three attempts per case. The first is refused, stops auto-poll and sets closing. The
        // second is refused and repeats only the plug-in check. Once the condition is cleared, the
        // third finishes with exactly kFinish. A running request is asked to abort only on the
        // first attempt.
        c.set(link, window, true);
        EXPECT_FALSE(logic.TryClose());
        EXPECT_EQ(journal, c.first);
        EXPECT_TRUE(link.closing);
        journal.clear();
        EXPECT_FALSE(logic.TryClose());
        EXPECT_EQ(journal, c.again);
        journal.clear();
        c.set(link, window, false);
        EXPECT_TRUE(logic.TryClose());
        EXPECT_EQ(journal, kFinish);
    }
}

// Trace: with the line connected and one dial wait running, the first attempt hangs up and is
// refused while the wait lasts. On the second, the line is connected again, so the hang-up runs
// again, after the plug-ins are released and before the port closes.
TEST_F(ShutdownLogic, ConnectedLineIsHungUpFirstAndBeforeThePortCloses) {
    link_.lineConnected = true;
    link_.dialWaitDepth = 1;
    EXPECT_EQ(Attempt(false), (TJournal{"stop auto-poll", "hang up"}));
    // The hang-up's own wait ran the close; the line came up again meanwhile.
    link_.dialWaitDepth = 0;
    link_.lineConnected = true;
    EXPECT_EQ(Attempt(true),
              (TJournal{"release plug-ins", "hang up", "close port", "write settings", "close children"}));
}

TEST_F(ShutdownLogic, RequestOnAConnectedLineIsStillAskedToEndAfterTheHangUp) {
    link_.lineConnected = true;
    link_.busy = true;
    // The fake's hang-up clears abortAsked, so the abort must come after the hang-up for the
    // request to stay asked to end.
    EXPECT_EQ(Attempt(false), (TJournal{"stop auto-poll", "hang up", "abort"}));
    EXPECT_TRUE(link_.abortAsked);
}

// A failed write doesn't stop the close: every step still runs and the error text appears in
// exactly one box.
TEST_F(ShutdownLogic, FailedSettingsWriteIsShownAndTheCloseFinishes) {
    window_.writeError = QStringLiteral("Нет доступа к файлу Configurators.ini");
    TJournal expected = {"stop auto-poll"};
    expected.insert(expected.end(), kFinish.begin(), kFinish.end());
    EXPECT_EQ(Attempt(true), expected);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].Text, window_.writeError);
    EXPECT_EQ(boxes_.Shown()[0].Caption, QStringLiteral("Ошибка"));
}

}  // namespace
