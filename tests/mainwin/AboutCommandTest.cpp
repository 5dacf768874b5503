// The main window's "О программе" shows the helper library's About box:
// Enter and Escape close it, and its links change colour under the mouse.
// ctest runs this offscreen and again on an X display (xvfb-run).
#include "MainWinTestSupport.h"

#include "ModalDialogs.h"

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts from a program folder holding the sample tables and a settings file whose only
// entry is GlobalPortTyp=4 under [Others]; SetUp calls App() before writing either.
class AboutCommand : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        folder.WriteSampleTables();
        folder.WriteIni("[Others]\nGlobalPortTyp=4\n");
    }
    TProgramFolder folder;
};

// Gives one letter per link label, in the order email, support, website: R when the label's style
// sheet mentions red, B otherwise. For example, "BRB" means only the support link is red.
QString LinkColours(QDialog& dialog) {
    QString colours;
    for (const char* name : {"EmailLabel", "SupportLabel", "WebsiteLabel"})
        colours += dialog.findChild<QLabel*>(QString::fromLatin1(name))->styleSheet().contains(u"red") ? u'R' : u'B';
    return colours;
}

// Sends a mouse move with no button held at (2, 2) inside the widget, with the matching screen
// position. sendEvent delivers it at once, so the label's colour can be read right after.
void MoveOver(QWidget* widget) {
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

TEST_F(AboutCommand, OpensTheLibrarysBoxWhichEnterAndEscapeClose) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QString title;
        QString colours;
        bool owned = false;
        // The handler is registered before the command is triggered, and the checks after the
        // trigger read what the handler recorded. The key press comes last so that every reading
        // is taken while the box is still open.
        WhenModalShows<QDialog>([&](QDialog& dialog) {
            title = dialog.windowTitle();
            owned = dialog.parentWidget() == rig.window.get();
            MoveOver(dialog.findChild<QLabel*>(QStringLiteral("SupportLabel")));
            colours = LinkColours(dialog);
            MoveOver(&dialog);
            // With the mouse over the support link, only that link turns red ("BRB"). Moving onto
            // the dialog's body turns all three links blue again ("BBB").
            colours += u' ' + LinkColours(dialog);
            QTest::keyClick(&dialog, key);
        });
        rig.window->Command("About")->trigger();
        EXPECT_EQ(title, QStringLiteral("О программе"));
        EXPECT_TRUE(owned);
        EXPECT_EQ(colours, QStringLiteral("BRB BBB"));
    }
    rig.window->close();
}

}  // namespace
