// The hover frame of a button that a menu item lay over, when the item's
// command runs an event loop of its own (a modal dialog, a request's wait)
// and the pointer leaves the button afterwards. The offscreen platform's
// pointer (QCursor::setPos) sends the same enter, leave and move events a
// real one does.
#include "TestApplication.h"
#include "WidgetApplication.h"

#include "mainwin/HoverReset.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window with an auto-raised button at its top left, watched as the main
// window is, and a menu whose first item lies over the button.
struct TMenuOverButton {
    QWidget window;
    QToolButton* button = new QToolButton(&window);
    QMenu menu{&window};
    QAction* item = menu.addAction(QStringLiteral("Пароль"));

    TMenuOverButton() {
        window.setGeometry(100, 100, 400, 300);
        button->setAutoRaise(true);
        button->setText(QStringLiteral("Сохранить"));
        button->setGeometry(10, 10, 120, 30);
        menu.addAction(QStringLiteral("Настройка порта"));
        new THoverReset(window);
    }
    QPoint OnButton() const { return button->mapToGlobal(button->rect().center()); }
    QPoint AwayFromButton() const { return window.mapToGlobal(QPoint(300, 250)); }
};

// Moves the pointer and lets the toolkit deliver what the move brings.
void MovePointer(const QPoint& to) {
    QCursor::setPos(to);
    QCoreApplication::processEvents();
}

// The pointer comes into the window from outside, onto the point, as it
// does when a window over it closes.
void PointerEnters(const QPoint& at) {
    MovePointer(QPoint(-100, -100));
    MovePointer(at);
}

TEST(HoverReset, AButtonUnderAMenuItemLosesItsFrameWhenThePointerLeavesAfterTheCommand) {
    App();
    // What the item's command does while the pointer comes to rest on the
    // button that the closed menu uncovered.
    const std::pair<const char*, std::function<void(TMenuOverButton&)>> commands[] = {
        {"a request serving events while it waits",
         [](TMenuOverButton& rig) {
             PointerEnters(rig.OnButton());
             WaitUntil([&] { return rig.button->underMouse(); });
         }},
        {"a modal dialog closed from the keyboard",
         [](TMenuOverButton& rig) {
             QDialog dialog(&rig.window);
             dialog.setGeometry(rig.window.geometry().center().x(), rig.window.geometry().center().y(), 100, 60);
             QTimer::singleShot(0, &dialog, [&] {
                 MovePointer(rig.OnButton());
                 dialog.accept();
             });
             dialog.exec();
             WaitUntil([&] { return rig.button->underMouse(); });
         }},
    };
    // Where the pointer goes once the command is done: elsewhere in the
    // window, or out of every window of the program.
    const std::pair<const char*, std::function<QPoint(const TMenuOverButton&)>> destinations[] = {
        {"within the window", [](const TMenuOverButton& rig) { return rig.AwayFromButton(); }},
        {"out of the window", [](const TMenuOverButton&) { return QPoint(-100, -100); }},
    };
    for (const auto& [name, command] : commands)
        for (const auto& [where, destination] : destinations) {
            SCOPED_TRACE(std::string(name) + ", then " + where);
            TMenuOverButton rig;
            rig.window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
            MovePointer(rig.AwayFromButton());
            QObject::connect(rig.item, &QAction::triggered, [&rig, run = command] { run(rig); });

            rig.menu.popup(rig.OnButton() - QPoint(20, 8));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.menu));
            const QPoint onItem = rig.menu.mapFromGlobal(rig.OnButton());
            ASSERT_EQ(rig.menu.actionAt(onItem), rig.item);
            QTest::mouseClick(rig.menu.windowHandle(), Qt::LeftButton, {}, onItem);
            ASSERT_FALSE(rig.menu.isVisible());
            EXPECT_TRUE(rig.button->underMouse());

            MovePointer(destination(rig));
            WaitUntil([&] { return !rig.button->underMouse(); });
            EXPECT_FALSE(rig.button->underMouse());
        }
}

}  // namespace
