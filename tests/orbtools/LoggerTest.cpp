// The logger bridge through the exports: how a line is made, where a task's
// message goes, and what happens when a host's logger throws.
#include "HostDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The text against a pattern in which each "#" stands for one decimal digit.
bool LooksLike(const std::string& text, const std::string& pattern) {
    // Lengths must match first, since the loop indexes both strings by the same position; the
    // comparison is bytewise, so a '#' matches one ASCII digit and Cyrillic in a pattern must
    // match its UTF-8 bytes exactly.
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (pattern[i] == '#' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != pattern[i])
            return false;
    return true;
}

// The quoted time format 'T' turns the time field into a literal T, so each expected line is
// fixed; type 0 writes no type field at all, types 2 to 6 write their names, and 7 falls back to
// its number.
TEST(LoggerLines, TimeTypeSourceAndText) {
    struct Case {
        const char* what;
        uint8_t type;
        const char* timeFormat;
        const char* line;
    } cases[] = {
        {"no type name", 0, "'T'", "T\tsrc\tpre\ttext"},
        {"an error", 2, "'T'", "T\tОшибка\tsrc\tpre\ttext"},
        {"debug", 6, "'T'", "T\tDebug\tsrc\tpre\ttext"},
        {"a type past the names writes its number", 7, "'T'", "T\t7\tsrc\tpre\ttext"},
        {"%s is a TAB, %% a percent sign", 0, "'a%sb%%c'", "a\tb%c\tsrc\tpre\ttext"},
        {"a stray % stays", 0, "'%d%'", "%d%\tsrc\tpre\ttext"},
        {"an empty time format", 5, "", "\tИнформация\tsrc\tpre\ttext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingLogger logger;
        logger.TimeFormat = c.timeFormat;
        // With no task logger the general one receives the line, and exactly one line per call.
        ASSERT_TRUE(AddMsgToLogger(c.type, "src", "pre", "text", nullptr, &logger));
        ASSERT_EQ(logger.Lines.size(), 1u);
        EXPECT_EQ(logger.Lines[0], c.line);
    }
}

// The first mm after yyyy is the month and the one after hh the minutes; "d" in double quotes
// stays a d and x is not a letter; type 3 is Предупреждение, and the empty prefix leaves an empty
// field between src and text.
TEST(LoggerLines, TheTimeFormatTakesTheFamilysDateLetters) {
    TRecordingLogger logger;
    logger.TimeFormat = "yyyy-mm-dd hh:mm:ss.zzz \"d\" x";
    std::vector<std::string> echoed;
    logger.OnMessage = [&echoed](const std::string& line) { echoed.push_back(line); };
    ASSERT_TRUE(AddMsgToLogger(3, "src", "", "text", nullptr, &logger));
    ASSERT_EQ(logger.Lines.size(), 1u);
    EXPECT_TRUE(LooksLike(logger.Lines[0], "####-##-## ##:##:##.### d x\tПредупреждение\tsrc\t\ttext"))
        << logger.Lines[0];
    // OnMessage must receive the very line that Write got.
    EXPECT_EQ(echoed, logger.Lines);
}

// Describe sets First=2, Second=3, Third=7, and an empty caption gives the prefix "Task 3.7[2]: "
// (Second.Third[First]); a caption replaces that prefix; either way the general logger stays empty
// because the task's own logger wrote.
TEST(TaskLogging, PrefixFromCaptionOrKeys) {
    struct Case {
        const char* caption;
        const char* message;
    } cases[] = {
        {"", "Task 3.7[2]: \tтекст"},
        {"Опрос счётчиков", "Опрос счётчиков\tтекст"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TRecordingLogger taskLogger;
        TRecordingLogger general;
        TCSUserTask task(&taskLogger);
        Describe(task, {2, 3, 7});
        task.Data.Caption = c.caption;
        ASSERT_TRUE(AddToLogger(&task, 0, "src", "текст", &general));
        ASSERT_EQ(taskLogger.Lines.size(), 1u);
        EXPECT_EQ(taskLogger.Lines[0], std::string("T\tsrc\t") + c.message);
        EXPECT_TRUE(general.Lines.empty());
    }
}

// Each ж is two UTF-8 bytes, so 300 of them are 600 bytes; the expected 255 of them (510 bytes)
// shows the cut counts characters, not bytes, and never splits one.
TEST(TaskLogging, ACaptionIsCutTo255Characters) {
    TRecordingLogger taskLogger;
    TCSUserTask task(&taskLogger);
    for (int i = 0; i < 300; ++i)
        task.Data.Caption += "ж";
    ASSERT_TRUE(AddToLogger(&task, 0, "s", "t", nullptr));
    std::string expected = "T\ts\t";
    for (int i = 0; i < 255; ++i)
        expected += "ж";
    EXPECT_EQ(taskLogger.Lines.at(0), expected + "\tt");
}

// A task without a logger still contributes its prefix, while no task at all leaves the prefix
// field empty.
TEST(TaskLogging, WithoutATaskLoggerTheGeneralOneWrites) {
    TRecordingLogger general;
    TCSUserTask task(nullptr);
    Describe(task, {2, 3, 7});
    ASSERT_TRUE(AddToLogger(&task, 2, "src", "текст", &general));
    ASSERT_TRUE(AddToLogger(nullptr, 2, "src", "без задачи", &general));
    ASSERT_EQ(general.Lines.size(), 2u);
    EXPECT_EQ(general.Lines[0], "T\tОшибка\tsrc\tTask 3.7[2]: \tтекст");
    EXPECT_EQ(general.Lines[1], "T\tОшибка\tsrc\t\tбез задачи");
    EXPECT_TRUE(AddToLogger(nullptr, 2, "src", "никуда", nullptr));  // nobody to write to: nothing fails
}

// Throws an int to reach the path for something that is no exception class, whose failure text has
// an empty message.
class TIntThrowingLogger : public TLogger {
public:
    void Write(const std::string&) override { throw 42; }
};

// Case holds a unique_ptr, so the array is walked by reference rather than copied.
TEST(TaskLogging, AThrowingTaskLoggerFallsBackWithTheFailureText) {
    struct Case {
        const char* what;
        std::unique_ptr<TLogger> taskLogger;
        const char* failure;
    } cases[2] = {
        {"the host's exception class", std::make_unique<TThrowingLogger>(),
         "EHostLogFull under Logger.AddMsg: журнал переполнен"},
        {"something that is no exception class", std::make_unique<TIntThrowingLogger>(), "int under Logger.AddMsg: "},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordingLogger general;
        ASSERT_TRUE(AddMsgToLogger(4, "src", "pre", "текст", c.taskLogger.get(), &general));
        ASSERT_EQ(general.Lines.size(), 1u);
        // The time of the failure: the date, and the time unless it is midnight.
        const std::string head = "T\tФатальная ошибка\tsrc\tpre\tтекст ##.##.####";
        const std::string& line = general.Lines[0];
        // Two patterns are accepted because the failure time omits the clock at midnight.
        EXPECT_TRUE(LooksLike(line, head + " ##:##:## " + c.failure) || LooksLike(line, head + " " + c.failure))
            << line;
    }
}

// Both loggers throw, yet each call still reports success.
TEST(TaskLogging, AThrowingGeneralLoggerIsLeftAlone) {
    TThrowingLogger taskLogger;
    TThrowingLogger general;
    EXPECT_TRUE(AddMsgToLogger(1, "src", "pre", "text", &taskLogger, &general));
    EXPECT_TRUE(AddMsgToLogger(1, "src", "pre", "text", nullptr, &general));
    // Both loggers' locks were left although their Write threw.
    for (TLogger* logger : {static_cast<TLogger*>(&taskLogger), static_cast<TLogger*>(&general)}) {
        bool free = false;
        // Trying the lock from a fresh thread shows it busy if the test thread still held it, even
        // were the lock recursive.
        std::thread([&] {
            free = logger->CriticalSection().try_lock();
            if (free)
                logger->CriticalSection().unlock();
        }).join();
        EXPECT_TRUE(free);
    }
}

// 0xFF never occurs in UTF-8, C0 80 is an overlong NUL and ED A0 80 an encoded surrogate; each is
// refused before anything is written.
TEST(TaskLogging, TextsThatAreNotUtf8AreRefused) {
    TRecordingLogger logger;
    EXPECT_FALSE(AddMsgToLogger(1, "\xFF", "", "text", nullptr, &logger));
    EXPECT_FALSE(AddMsgToLogger(1, "", "\xC0\x80", "text", nullptr, &logger));
    EXPECT_FALSE(AddToLogger(nullptr, 1, "src", "\xED\xA0\x80", &logger));
    EXPECT_TRUE(logger.Lines.empty());
}

// Writes that would notice another write running at the same time.
class TOverlapLogger : public TLogger {
public:
    // exchange returns the earlier flag, so true means another Write sits between its exchange and
    // its reset; the yield widens that window to make an overlap likelier to show.
    void Write(const std::string&) override {
        if (inside_.exchange(true))
            overlaps_++;
        written_++;
        std::this_thread::yield();
        inside_ = false;
    }
    int Overlaps() const { return overlaps_; }
    int Written() const { return written_; }

private:
    std::atomic<bool> inside_{false};
    std::atomic<int> overlaps_{0};
    std::atomic<int> written_{0};
};

// 8 threads of 500 calls give 4000 writes; the count proves none was lost and zero overlaps that
// the bridge serialises writes into one logger.
TEST(TaskLogging, LinesFromManyThreadsNeverOverlapInOneLogger) {
    TOverlapLogger logger;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&logger] {
            for (int i = 0; i < 500; ++i)
                AddMsgToLogger(5, "src", "", "text", nullptr, &logger);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(logger.Written(), 8 * 500);
    EXPECT_EQ(logger.Overlaps(), 0);
}

}  // namespace
