#include "widgets/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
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
    int width = 0;
    int titleBarHeight = 0;
    QFont font;

    void Arm() {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            width = box->width();
            QStyleOptionTitleBar bar;
            bar.initFrom(box);
            titleBarHeight = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, box);
            font = box->font();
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

// The window manager writes the caption in bold beside the frame's icon and
// its three buttons, and cut "Информация" to "Инфо… ация" over a short
// text: a box is wide enough for its caption, as far as the screen allows.
TEST(QtMessageBoxes, BoxIsWideEnoughForItsCaption) {
    App();
    TQtMessageBoxes boxes;
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    const struct {
        const char* caption;
        const char* text;
    } cases[] = {
        {"Информация", "Данные записаны."},
        {"Ошибка", "Нет"},
        {"Оперативный сбор Tessor ТС65, Tessor ТС65i, QXR-TC65", "Форма не выбрана."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TBoxPresser ok{QMessageBox::Ok};
        ok.Arm();
        boxes.Show({QString::fromUtf8(c.caption), QString::fromUtf8(c.text), TMessageIcon::Information});
        QFont bold = ok.font;
        bold.setBold(true);
        // The icon, the three buttons and the gaps beside them take five
        // title bars' heights.
        EXPECT_GE(ok.width, QFontMetrics(bold).horizontalAdvance(ok.title) + 5 * ok.titleBarHeight);
    }

    TBoxPresser ok{QMessageBox::Ok};
    ok.Arm();
    boxes.Show({QString(200, QLatin1Char('W')), QStringLiteral("Текст"), TMessageIcon::Information});
    EXPECT_LE(ok.width, screen);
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
