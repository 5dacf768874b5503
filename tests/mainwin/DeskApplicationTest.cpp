// The application object: an exception that escapes an event handler
// reaches the operator as an error box and the program goes on; the program
// speaks Russian under its own title, Qt's texts included.
#include "mainwin/DeskApplication.h"

#include "ConsoleUtilities.h"
#include "ScriptedMessageBoxes.h"
#include "TestApplication.h"
#include "widgets/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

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

int argc = 1;
char name[] = "desk_application_tests";
char* argv[] = {name, nullptr};

// The texts of a dialog's buttons, read while it runs; then it is closed.
QStringList ButtonTextsOfTheNextDialog(const std::function<void()>& open) {
    QStringList texts;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->text().isEmpty())
                texts << button->text().remove('&');
        texts << dialog->windowTitle();
        dialog->close();
    });
    open();
    return texts;
}

TEST(DeskApplication, EscapedExceptionsAreShownAndTheAbortIsSilent) {
    TScriptedMessageBoxes boxes;
    TDeskApplication app(argc, argv, boxes);
    TThrowing target;

    target.raise = [] { throw std::runtime_error("Сбой обмена"); };
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0], (TMessageBoxRequest{kErrorCaption, "Сбой обмена.", TMessageIcon::Error}));

    target.raise = [] { throw EAbort(); };
    QCoreApplication::sendEvent(&target, &event);
    EXPECT_EQ(boxes.Shown().size(), 1u);

    target.raise = [] {};
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &event));  // the program goes on
}

// Qt's own buttons, dialogs and socket errors speak Russian; the windows keep
// their own titles (no display name is appended by the window system).
TEST(DeskApplication, SpeaksRussianUnderItsOwnTitle) {
    TScriptedMessageBoxes unused;
    TDeskApplication app(argc, argv, unused);
    EXPECT_EQ(QCoreApplication::applicationName(), kProgramTitle);
    EXPECT_EQ(QLocale().decimalPoint(), ",");

    TQtMessageBoxes boxes;
    const QStringList question = ButtonTextsOfTheNextDialog([&] { boxes.AskYesNo("Продолжить?"); });
    EXPECT_TRUE(question.contains("Да")) << question.join(' ').toStdString();
    EXPECT_TRUE(question.contains("Нет")) << question.join(' ').toStdString();
    EXPECT_EQ(question.last(), "Подтверждение");

    QFileDialog save(nullptr, "Экспорт событий в файл");
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList dialog = ButtonTextsOfTheNextDialog([&] { save.exec(); });
    EXPECT_TRUE(dialog.contains("Сохранить")) << dialog.join(' ').toStdString();
    EXPECT_TRUE(dialog.contains("Отмена")) << dialog.join(' ').toStdString();
    EXPECT_EQ(dialog.last(), "Экспорт событий в файл");
    const QString lookIn = save.findChild<QLabel*>("lookInLabel")->text().remove('&');
    EXPECT_NE(lookIn, "Look in:");

    // A refused connection on a port nobody listens at.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(WaitUntil([&] { return socket.error() != QAbstractSocket::UnknownSocketError; }));
    EXPECT_NE(socket.errorString(), "Connection refused");
    EXPECT_TRUE(socket.errorString().contains(QRegularExpression("[а-яА-Я]"))) << socket.errorString().toStdString();

    // No display name is fixed (it follows the name): the window system
    // appends none to the windows' own titles.
    app.setApplicationName("Другое имя");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Другое имя");
}

}  // namespace
