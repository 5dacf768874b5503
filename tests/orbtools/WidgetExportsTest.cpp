// The two widget exports from a Qt host: on the application's thread and
// called from another thread, which waits while the work runs there.
#include "OrbToolsHost.h"
#include "TestApplication.h"
#include "WidgetApplication.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Checks two widget exports from a Qt host. AutoFillDefault is run on QLineEdit objects directly
// and from a std::thread, and the test records which thread emits textChanged. ShowDebugDataSet
// blocks until its window closes, so a timer firing inside that window's event loop calls
// CheckAndCloseGridWindow to inspect and close it. Cross-thread tests wait in WaitUntil before
// joining the caller.
TEST(AutoFillDefault, FillsAnEmptyEditAndUpperCases) {
    App();
    // Worked rows: an empty edit with default "abc ё" and upper-casing ends as "ABC Ё" with all of
    // it selected. A non-empty "своё" stays, upper-cased to "СВОЁ" when asked, with nothing
    // selected. A null default still returns true and leaves the edit empty.
    struct Case {
        const char* text;
        bool upperCase;
        const char* defaultText;
        const char* result;
        const char* selected;
    } cases[] = {
        {"", false, "по умолчанию", "по умолчанию", "по умолчанию"},
        {"", true, "abc ё", "ABC Ё", "ABC Ё"},
        {"своё", false, "по умолчанию", "своё", ""},
        {"своё", true, "по умолчанию", "СВОЁ", ""},
        {"", false, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        QLineEdit edit(QString::fromUtf8(c.text));
        ASSERT_TRUE(AutoFillDefault(&edit, c.upperCase ? 1 : 0, c.defaultText));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.result));
        EXPECT_EQ(edit.selectedText(), QString::fromUtf8(c.selected));
    }
    QLineEdit edit;
    // A default text the export does not accept gives false, and so does a null edit.
    EXPECT_FALSE(AutoFillDefault(&edit, 0, "\xFF"));
    EXPECT_FALSE(AutoFillDefault(nullptr, 0, "x"));
}

TEST(AutoFillDefault, FromAnotherThreadRunsOnTheApplicationsThread) {
    App();
    QLineEdit edit;
    QThread* changedOn = nullptr;
    // Records the thread that ran the change, so it can be compared at the end with the
    // application's thread.
    QObject::connect(&edit, &QLineEdit::textChanged, [&changedOn] { changedOn = QThread::currentThread(); });
    std::atomic<bool> done{false};
    bool filled = false;
    std::thread caller([&] {
        filled = AutoFillDefault(&edit, 0, "из потока");
        done = true;
    });
    // The caller is joined only after WaitUntil sees done, so this thread is not stuck in join
    // while the work waits to run on the application's thread. filled is read after join, which
    // orders the caller's write before the read.
    EXPECT_TRUE(WaitUntil([&done] { return done.load(); }));
    caller.join();
    EXPECT_TRUE(filled);
    EXPECT_EQ(edit.text(), QStringLiteral("из потока"));
    EXPECT_EQ(changedOn, App().thread());
}

// Checks the grid window the export shows and closes it.
void CheckAndCloseGridWindow(QAbstractItemModel* model, int rows) {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QString::number(rows));
    EXPECT_EQ(window->size(), QSize(508, 276));
    auto* grid = window->findChild<QTableView*>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->model(), model);
    EXPECT_EQ(grid->geometry(), window->rect());  // the grid fills the window
    window->close();
}

QStandardItemModel* SampleModel(int rows) {
    auto* model = new QStandardItemModel(rows, 2);
    model->setHorizontalHeaderLabels({QStringLiteral("Канал"), QStringLiteral("Значение")});
    for (int row = 0; row < rows; ++row) {
        model->setItem(row, 0, new QStandardItem(QString::number(row + 1)));
        model->setItem(row, 1, new QStandardItem(QString::number(row * 1.5)));
    }
    return model;
}

TEST(ShowDebugDataSet, ShowsTheModelModallyAndReturnsTheResult) {
    App();
    std::unique_ptr<QStandardItemModel> model(SampleModel(3));
    QTimer::singleShot(0, [&model] { CheckAndCloseGridWindow(model.get(), 3); });
    EXPECT_EQ(ShowDebugDataSet(model.get()), 2);  // closed: the family's cancel
    EXPECT_EQ(ShowDebugDataSet(nullptr), -1);
}

TEST(ShowDebugDataSet, FromAnotherThreadTheCallerWaits) {
    App();
    std::unique_ptr<QStandardItemModel> model(SampleModel(5));
    std::atomic<int32_t> result{-99};
    std::thread caller([&] { result = ShowDebugDataSet(model.get()); });
    // The window's own event loop runs inside the application's: a timer
    // there finds it, while the caller still waits.
    bool checked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!QApplication::activeModalWidget())
            return;
        poll.stop();
        // Still -99 here shows the caller remains blocked while the window is open.
        EXPECT_EQ(result.load(), -99);
        CheckAndCloseGridWindow(model.get(), 5);
        checked = true;
    });
    poll.start(10);
    EXPECT_TRUE(WaitUntil([&result] { return result.load() != -99; }));
    caller.join();
    EXPECT_TRUE(checked);
    EXPECT_EQ(result.load(), 2);
}

}  // namespace
