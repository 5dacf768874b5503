#include "widgets/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include "WidgetApplication.h"

#include <gtest/gtest.h>

namespace {

// Presses the button with the given role on the box once it is shown, and
// remembers what the box looked like.
struct TBoxPresser {
    explicit TBoxPresser(QMessageBox::StandardButton pressed) : button(pressed) {}

    QMessageBox::StandardButton button;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

    void Arm() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(button)->click();
        });
    }
};

TEST(QtMessageBoxes, ShowsTheRequestAndReturnsThePressedButton) {
    App();
    TQtMessageBoxes boxes;
    TBoxPresser presser{QMessageBox::Yes};
    presser.Arm();
    EXPECT_TRUE(boxes.AskYesNo(QStringLiteral("Продолжить?")));
    EXPECT_EQ(presser.title, QStringLiteral("Подтверждение"));
    EXPECT_EQ(presser.text, QStringLiteral("Продолжить?"));
    EXPECT_EQ(presser.icon, QMessageBox::Question);

    TBoxPresser ok{QMessageBox::Ok};
    ok.Arm();
    // The link's box: without a caption the window manager showed the
    // program's long name cut in the middle, and "Ошибка" nowhere.
    boxes.ShowErrorMessage(QStringLiteral("Сбой"));
    EXPECT_EQ(ok.title, QStringLiteral("Ошибка"));
    EXPECT_EQ(ok.icon, QMessageBox::Critical);
}

TEST(PlainTextLogLines, TheLogPaneKeepsTheNewestLines) {
    App();
    QPlainTextEdit memo;
    TPlainTextLogLines pane(&memo);
    TLoger log(QString(), &pane);
    for (int i = 1; i <= 205; ++i)
        log.Add(QStringLiteral("line %1").arg(i), 1);
    EXPECT_EQ(pane.Count(), 200);
    EXPECT_TRUE(memo.toPlainText().startsWith(QStringLiteral("line 6\n")));
    EXPECT_TRUE(memo.toPlainText().endsWith(QStringLiteral("line 205")));
}

}  // namespace
