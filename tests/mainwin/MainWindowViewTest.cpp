// What the main window shows around its frame of child windows, offscreen:
// the log pane, the status panels, the program's icon, the packet log's
// place and the hover frames a menu or dialog leaves behind.
#include "SampleWindowTest.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

class MainWindowView : public TSampleWindowTest {};

TEST_F(MainWindowView, LogPaneKeepsTheNewest200LinesAlsoWhenHidden) {
    folder.WriteIni("[Others]\nGlobalPortTyp=4\nLogListBox=0\n");
    TMainWindowRig rig(folder, {});
    for (int i = 1; i <= 205; ++i)
        rig.window->Link().AddLogLine(QStringLiteral("line %1").arg(i));
    const QStringList lines = rig.window->findChild<QPlainTextEdit*>("LogListBox")->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 200);
    EXPECT_TRUE(lines.first().endsWith(" — line 6"));
    EXPECT_TRUE(lines.last().endsWith(" — line 205"));
}

// A status panel shows its whole text where the bar has room for it, and
// cuts it with a tool tip only where it truly has not; the panels fill the
// bar.
TEST_F(MainWindowView, StatusPanelsShowTheirWholeTexts) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    const QString status = "Форма не поддерживает эту операцию";
    const QString port = "TCP/IP 192.168.100.200 (65535)";
    rig.window->LinkUi().SetStatusText(status);
    rig.window->LinkUi().SetPortText(port);
    for (const int width : {1200, 700, 500}) {
        SCOPED_TRACE(width);
        rig.window->resize(width, 500);
        QApplication::processEvents();
        QStatusBar* bar = rig.window->statusBar();
        for (const auto& [name, whole] : {std::pair{"StatusPanel1", port}, std::pair{"StatusPanel3", status}}) {
            auto* panel = bar->findChild<QLabel*>(name);
            if (width == 1200 || panel->text() == whole) {
                EXPECT_EQ(panel->text(), whole) << name;
                EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(whole)) << name;
                EXPECT_TRUE(panel->toolTip().isEmpty()) << name;
            } else {
                EXPECT_TRUE(panel->text().endsWith(QChar(0x2026))) << name;
                EXPECT_EQ(panel->toolTip(), whole) << name;
            }
        }
        EXPECT_EQ(rig.window->StatusPanelText(3), status);
        EXPECT_GE(bar->findChild<QLabel*>("StatusPanel4")->geometry().right(), bar->width() - 30)
            << "the panels fill the bar";
        // However narrow the bar, no part is drawn over another.
        QList<QWidget*> parts;
        for (QWidget* part : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible() &&
                (part->objectName().startsWith("StatusPanel") || part->objectName() == "ProgressBar"))
                parts << part;
        EXPECT_EQ(parts.size(), 5);
        for (qsizetype i = 0; i < parts.size(); ++i)
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                    << parts[i]->objectName().toStdString() << " / " << parts[j]->objectName().toStdString();
    }
    EXPECT_NE(rig.window->statusBar()->findChild<QLabel*>("StatusPanel3")->text(), status) << "700 is too narrow";
    rig.window->close();
}

// The program's own icon, not the toolkit's, on the main window and on the
// windows opened in it.
TEST_F(MainWindowView, WindowsCarryTheProgramsIcon) {
    TMainWindowRig rig(folder, {});
    rig.window->show();
    const QImage icon = ProgramIcon().pixmap(32).toImage();
    ASSERT_FALSE(icon.isNull()) << "the drawing is in the resources and renders";
    EXPECT_EQ(rig.window->windowIcon().pixmap(32).toImage(), icon);
    QMdiSubWindow* child = rig.window->MdiArea()->addSubWindow(new QWidget);
    child->show();
    EXPECT_EQ(child->windowIcon().pixmap(32).toImage(), icon);
    rig.window->close();
}

// The packet log is a tool window of the main window, so a click on the
// main window does not bury it, and it opens over the frame of child
// windows, never over the menus and tool bars, however small the window.
TEST_F(MainWindowView, PacketLogOpensAboveTheMainWindowClearOfItsBars) {
    const QRect places[] = {QRect(40, 30, 700, 540), QRect(0, 0, 560, 380)};
    for (const QRect& place : places) {
        SCOPED_TRACE(place.width());
        TMainWindowRig rig(folder, {});
        rig.window->setGeometry(place);
        rig.window->show();
        rig.window->ShowPacketLog();
        auto* log = rig.window->findChild<QWidget*>("DebugForm");
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->parentWidget(), rig.window.get());
        EXPECT_EQ(log->windowType(), Qt::Tool);
        const QRect logFrame = log->frameGeometry();
        QMdiArea* area = rig.window->MdiArea();
        EXPECT_TRUE(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()).contains(logFrame));
        QList<QWidget*> bars{rig.window->menuBar()};
        for (QToolBar* bar : rig.window->findChildren<QToolBar*>())
            if (bar->isVisible())
                bars << bar;
        for (QWidget* bar : bars)
            EXPECT_FALSE(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).intersects(logFrame))
                << bar->objectName().toStdString();
        rig.window->close();
    }
}

// While a dialog or a pop-up menu is open no leave event reaches the
// buttons under it; when it closes, a button the pointer has left loses its
// hover frame, on the tool bar and on the side bar alike.
TEST_F(MainWindowView, HoverFramesClearWhenAMenuOrDialogCloses) {
    TMainWindowRig rig(folder, {});
    rig.window->setGeometry(0, 0, 1000, 700);
    rig.window->show();
    QApplication::processEvents();
    const auto buttonOf = [&](const char* bar, const char* action) {
        auto* toolBar = rig.window->findChild<QToolBar*>(bar);
        return toolBar ? toolBar->widgetForAction(rig.window->findChild<QAction*>(action)) : nullptr;
    };
    QWidget* buttons[] = {buttonOf("RequestsBar", "dxBarLargeButton7"), buttonOf("ObjectBar", "dxBarButton1"),
                          buttonOf("SideBarMain", "SideBarParams")};
    const std::pair<const char*, std::function<void()>> openAndClose[] = {
        {"a dialog",
         [&] {
             QDialog dialog(rig.window.get());
             dialog.setModal(true);
             dialog.show();
             QApplication::processEvents();
         }},
        {"a pop-up menu",
         [&] {
             QMenu menu(rig.window.get());
             menu.addAction(QStringLiteral("Как текст"));
             menu.popup(rig.window->mapToGlobal(QPoint(300, 300)));
             QApplication::processEvents();
         }},
    };
    // The pointer rests on the status bar, away from every button.
    QCursor::setPos(rig.window->mapToGlobal(QPoint(500, 690)));
    for (QWidget* button : buttons) {
        ASSERT_NE(button, nullptr);
        for (const auto& [name, run] : openAndClose) {
            SCOPED_TRACE(button->objectName().toStdString() + " " + name);
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
            QCoreApplication::sendEvent(button, &enter);
            ASSERT_TRUE(button->underMouse());
            run();
            for (int round = 0; round < 50 && button->underMouse(); ++round)
                QApplication::processEvents();
            EXPECT_FALSE(button->underMouse());
        }
    }
    rig.window->close();
}

}  // namespace
