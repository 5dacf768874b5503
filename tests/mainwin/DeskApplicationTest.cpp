// An exception that escapes an event handler reaches the operator as an
// error box and the program goes on.
#include "mainwin/DeskApplication.h"

#include "ConsoleUtilities.h"
#include "ScriptedMessageBoxes.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class TThrowing : public QObject {
public:
    std::function<void()> raise;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            raise();
        return QObject::event(e);
    }
};

TEST(DeskApplication, EscapedExceptionsAreShownAndTheAbortIsSilent) {
    int argc = 1;
    char name[] = "desk_application_tests";
    char* argv[] = {name, nullptr};
    TScriptedMessageBoxes boxes;
    TDeskApplication app(argc, argv, boxes);
    app.setApplicationName("Заголовок");
    TThrowing target;

    target.raise = [] { throw std::runtime_error("Сбой обмена"); };
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0], (TMessageBoxRequest{"Заголовок", "Сбой обмена.", TMessageIcon::Error}));

    target.raise = [] { throw EAbort(); };
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_EQ(boxes.Shown().size(), 1u);

    target.raise = [] {};
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &event));  // the program goes on
}

}  // namespace
