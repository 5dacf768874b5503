// A Qt host of the window exports (offscreen): message boxes answered as a
// user answers them, form layouts through the per-user store, and the About
// box's geometry, texts, link colours and keys.
#include "ModalDialogs.h"
#include "OrbToolsHost.h"
#include "TestFiles.h"
#include "WidgetApplication.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <future>

namespace {

// Drives the window exports from a Qt host, answering each modal dialog through a WhenModalShows
// handler registered before the blocking call. Message-box tests press a named button or Escape
// and compare the returned code, and picker tests check what the dialog offers and what comes back
// into the caller's buffer. The FormLayoutExports fixture points DESK_USER_REGISTRY at a temporary
// ini file, and HelpPageExport puts a recording xdg-open first on PATH.
QAbstractButton* ButtonNamed(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

TEST(MessageBoxExports, TheButtonPressedComesBack) {
    App();
    // Two worked rows: pressing ОК on type 0x41 gives 1, and Escape on type 0 also gives 1, so
    // Escape on that one-button box reports the same code as its ОК.
    struct Case {
        uint32_t type;
        const char* press;  // a button's text, or "Escape"
        int32_t result;
    } cases[] = {
        {35, "Да", 6},   {35, "Нет", 7},   {35, "Escape", 2}, {0x102, "Пропустить", 5}, {0x206, "Продолжить", 11},
        {0x41, "ОК", 1}, {0, "Escape", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.press);
        QString caption;
        // Registered before the export because ORXMessageBox does not return until the box closes.
        // The handler runs while the box is shown and also records its caption.
        WhenModalShows<QMessageBox>([&](QMessageBox& box) {
            caption = box.windowTitle();
            if (QString::fromUtf8(c.press) == QStringLiteral("Escape"))
                QTest::keyClick(&box, Qt::Key_Escape);
            else if (QAbstractButton* button = ButtonNamed(box, QString::fromUtf8(c.press)))
                button->click();
        });
        EXPECT_EQ(ORXMessageBox(0, "Заголовок", "Текст", c.type), c.result);
        EXPECT_EQ(caption, QStringLiteral("Заголовок"));
    }
}

TEST(MessageBoxExports, FamilyBoxesHaveTheirCaptionsAndButtons) {
    App();
    struct Case {
        std::function<int32_t()> show;
        QString caption;
        QStringList buttons;
    } cases[] = {
        {[] { return ORXConfirmBox(0, "Вопрос", 1); }, QStringLiteral("Подтверждение"), {"Да", "Нет", "Отмена"}},
        {[] { return ORXConfirmBox(0, "Вопрос", 0); }, QStringLiteral("Подтверждение"), {"Да", "Нет"}},
        {[] { return ORXErrorBox(0, "Сбой"); }, QStringLiteral("Ошибка"), {"ОК"}},
        {[] { return ORXWarningBox(0, "Осторожно"); }, QStringLiteral("Предупреждение"), {"ОК"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        QString caption;
        QStringList buttons;
        WhenModalShows<QMessageBox>([&](QMessageBox& box) {
            caption = box.windowTitle();
            for (QAbstractButton* button : box.buttons())
                buttons << button->text();
            box.defaultButton()->click();
        });
        // The default button is pressed, so confirm boxes return the same 6 that pressing Да gives
        // in the previous test. The single-button boxes return 1, as ОК does.
        EXPECT_EQ(c.show(), c.buttons.first() == QStringLiteral("Да") ? 6 : 1);
        EXPECT_EQ(caption, c.caption);
        // Both lists are sorted so that only the set of buttons is compared, not the order in
        // which the box lays them out.
        buttons.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);
    }
}

TEST(MessageBoxExports, AnotherThreadWaitsForTheBoxOnTheApplicationThread) {
    App();
    WhenModalShows<QMessageBox>([](QMessageBox& box) { box.defaultButton()->click(); });
    auto answer = std::async(std::launch::async, [] { return ORXErrorBox(0, "Из другого потока"); });
    // The box is shown on the application's thread, so this thread keeps processing events in 10
    // ms slices until the handler's click lets the worker's call return.
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(answer.get(), 1);
}

TEST(MessageBoxExports, RefusedInputShowsNothing) {
    App();
    // No handler is registered here, so these calls must return 0 without showing a box. Type 0x7
    // is also among the types DecodeBoxType refuses in the logic tests.
    EXPECT_EQ(ORXMessageBox(0, "Заголовок", "Текст", 0x7), 0);
    EXPECT_EQ(ORXMessageBox(0, "\xFF", "Текст", 0), 0);
    EXPECT_EQ(ORXErrorBox(0, "\xC0\x80"), 0);
}

TEST(PickerExports, TheComputerDialogOffersTheLastChoice) {
    App();
    QStringList offered;
    char name[64] = "";
    const auto answer = [&](const QString& text, bool accept) {
        // text and accept are captured by value because the handler runs later, inside SelectComp,
        // after this lambda's parameters are gone.
        WhenModalShows<QInputDialog>([&, text, accept](QInputDialog& dialog) {
            offered << dialog.textValue();
            dialog.setTextValue(text);
            accept ? dialog.accept() : dialog.reject();
        });
    };
    // Traced: the first dialog offers nothing, and "  PC-7 " is accepted and comes back trimmed.
    // The second dialog offers "PC-7" and is cancelled. The third offers nothing again, and an
    // empty accepted answer still returns false.
    answer(QStringLiteral("  PC-7 "), true);
    EXPECT_TRUE(SelectComp("Компьютер", name, sizeof name, nullptr));
    EXPECT_STREQ(name, "PC-7");
    answer(QStringLiteral("PC-8"), false);
    EXPECT_FALSE(SelectComp("Компьютер", name, sizeof name, nullptr));
    answer(QString(), true);
    EXPECT_FALSE(SelectComp("Компьютер", name, sizeof name, nullptr));
    EXPECT_EQ(offered, QStringList({"", "PC-7", ""}));  // a cancelled dialog forgets the choice
    char small[3] = "";
    answer(QStringLiteral("PC-9"), true);
    int32_t needed = 0;
    EXPECT_FALSE(SelectComp("Компьютер", small, sizeof small, &needed));
    // PC-9 needs five bytes with its terminator, so a three-byte buffer is refused and the size
    // needed comes back through the last argument.
    EXPECT_EQ(needed, 5);
}

TEST(PickerExports, TheFolderDialogStartsAtTheFolderGiven) {
    App();
    QTemporaryDir start;
    QString shown;
    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
        shown = dialog.directory().absolutePath();
        static_cast<QDialog&>(dialog).accept();  // as the button does
    });
    char folder[512];
    // The buffer carries the start folder in and the chosen folder out, so accepting without
    // choosing returns the start folder.
    std::snprintf(folder, sizeof folder, "%s", start.path().toUtf8().constData());
    EXPECT_TRUE(SelectFolder("Папка", folder, sizeof folder, nullptr));
    EXPECT_EQ(shown, start.path());
    EXPECT_EQ(QString::fromUtf8(folder), start.path());
}

class FormLayoutExports : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(folder_.isValid());
        store_ = folder_.filePath(QStringLiteral("user.ini"));
        qputenv("DESK_USER_REGISTRY", store_.toUtf8());
    }

    // Rewrites the whole store with one section named by kKey and one name=text entry, dropping
    // anything saved before.
    void Store(const QString& name, const QString& text) {
        WriteFile(store_, QStringLiteral("[%1]\n%2=%3\n").arg(QLatin1String(kKey), name, text).toUtf8());
    }

    // Builds a form with the given object name and starting geometry, restores it and returns
    // where it ended. An unchanged start rectangle therefore means nothing was applied.
    static QRect Restored(const QString& name, QRect start) {
        QWidget form;
        form.setObjectName(name);
        form.setGeometry(start);
        EXPECT_TRUE(RestoreFormLayout(&form, kKey));
        return QRect(form.pos(), form.size());
    }

    static constexpr char kKey[] = "Software\\Firm\\App\\Layouts";
    QTemporaryDir folder_;
    QString store_;
};

TEST_F(FormLayoutExports, ASavedFormComesBackOnceWhereItWas) {
    QWidget saved;
    saved.setObjectName(QStringLiteral("RoundTripForm"));
    saved.move(10, 20);
    saved.resize(300, 200);
    ASSERT_TRUE(SaveFormLayout(&saved, kKey));
    EXPECT_NE(ReadFile(store_).indexOf("RoundTripForm=10,20,300,200"), -1) << ReadFile(store_).toStdString();

    EXPECT_EQ(Restored(QStringLiteral("RoundTripForm"), QRect(1, 2, 50, 60)), QRect(10, 20, 300, 200));
    // A name is restored only once, so new stored values for RoundTripForm are ignored and the
    // start rectangle stays.
    Store(QStringLiteral("RoundTripForm"), QStringLiteral("30,40,320,240"));
    EXPECT_EQ(Restored(QStringLiteral("RoundTripForm"), QRect(1, 2, 50, 60)), QRect(1, 2, 50, 60));
}

TEST_F(FormLayoutExports, StoredValuesAreAppliedPartByPartOrNotAtAll) {
    // Wrong part counts change nothing. A letter in one part keeps only that part from the start
    // rectangle, so x stays 1. Nonsense parses part by part in the logic tests, yet here nothing
    // is applied, and neither is a placement off every screen.
    struct Case {
        const char* name;
        const char* stored;
        QRect expected;
    } cases[] = {
        {"ThreeParts", "10,20,300", QRect(1, 2, 50, 60)},
        {"FiveParts", "10,20,300,200,5", QRect(1, 2, 50, 60)},
        {"LetterFirst", "x,20,300,200", QRect(1, 20, 300, 200)},
        {"Nonsense", "1e9,-5,0,x", QRect(1, 2, 50, 60)},
        {"OffEveryScreen", "50000,50000,300,200", QRect(1, 2, 50, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(QString::fromUtf8(c.name), QString::fromUtf8(c.stored));
        EXPECT_EQ(Restored(QString::fromUtf8(c.name), QRect(1, 2, 50, 60)), c.expected);
    }
}

TEST_F(FormLayoutExports, ANameInsideAnotherIsAFormOfItsOwn) {
    Store(QStringLiteral("MyForm1"), QStringLiteral("10,20,300,200"));
    // Restoring MyForm1 first shows that the once-per-name record compares whole names, since
    // Form1 below is still restored.
    Restored(QStringLiteral("MyForm1"), QRect(1, 2, 50, 60));
    Store(QStringLiteral("Form1"), QStringLiteral("10,20,300,200"));
    EXPECT_EQ(Restored(QStringLiteral("Form1"), QRect(1, 2, 50, 60)), QRect(10, 20, 300, 200));
}

TEST_F(FormLayoutExports, AFormWithoutANameIsStoredUnderItsClass) {
    QWidget form;
    form.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(SaveFormLayout(&form, kKey));
    // With no object name the entry is keyed by the class name, and a maximized form stores the
    // word Maximized instead of numbers.
    EXPECT_NE(ReadFile(store_).indexOf("QWidget=Maximized"), -1);
    EXPECT_FALSE(SaveFormLayout(nullptr, kKey));
    EXPECT_FALSE(SaveFormLayout(&form, "Bad]Key"));
}

QLabel* Label(QDialog& dialog, const char* name) { return dialog.findChild<QLabel*>(QString::fromLatin1(name)); }

TEST(AboutBoxExport, LaidOutFromTheAboutText) {
    App();
    bool checked = false;
    WhenModalShows<QDialog>([&](QDialog& dialog) {
        QLabel* about = Label(dialog, "AboutLabel");
        QLabel* contacts = Label(dialog, "ContactsLabel");
        QLabel* email = Label(dialog, "EmailLabel");
        QLabel* support = Label(dialog, "SupportLabel");
        QLabel* website = Label(dialog, "WebsiteLabel");
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKButton"));
        ASSERT_TRUE(about && contacts && email && support && website && ok);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("О программе"));
        // This test program has no version file: an empty first line, the
        // default version and no addresses, so no contact lines.
        EXPECT_TRUE(about->text().startsWith(QStringLiteral("\nВерсия 1.0.0.0 ("))) << about->text().toStdString();
        EXPECT_EQ(about->pos(), QPoint(58, 10));
        for (QLabel* label : {contacts, email, support, website})
            EXPECT_FALSE(label->isVisible()) << label->objectName().toStdString();
        // Layout traced: with an about label 300 wide the dialog is 374 wide, and the 92 by 23 OK
        // button sits at x (374 - 92) / 2 = 141, 15 pixels below the label. The dialog ends 63
        // pixels below the button's top.
        EXPECT_EQ(dialog.width(), about->width() + 74);
        EXPECT_EQ(ok->geometry(), QRect((dialog.width() - 92) / 2, about->y() + about->height() + 15, 92, 23));
        EXPECT_EQ(dialog.height(), ok->y() + 63);
        EXPECT_EQ(ok->text(), QStringLiteral("О&К"));
        EXPECT_EQ(ok->toolTip(), QStringLiteral("Закрыть это окно"));
        EXPECT_TRUE(ok->isDefault());
        checked = true;
        // Return presses the default OK button, which closes the dialog and lets ShowAbout return.
        // checked shows that the handler reached its end.
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    ShowAbout(nullptr, 0);
    EXPECT_TRUE(checked);
}

TEST(AboutBoxExport, LinksTurnRedUnderTheMouseAndEscapeCloses) {
    App();
    QStringList colours;
    WhenModalShows<QDialog>([&](QDialog& dialog) {
        const auto moveOver = [](QWidget* widget) {
            QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &move);
        };
        const auto record = [&] {
            QString line;
            for (const char* name : {"EmailLabel", "SupportLabel", "WebsiteLabel"})
                line += Label(dialog, name)->styleSheet().contains(QStringLiteral("red")) ? u'R' : u'B';
            colours << line;
        };
        moveOver(Label(dialog, "SupportLabel"));
        record();
        moveOver(Label(dialog, "EmailLabel"));
        record();
        moveOver(&dialog);
        record();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    ShowAbout(nullptr, 0);
    // Traced: over Support only the middle link is red, over Email only the first, and over the
    // dialog itself none.
    EXPECT_EQ(colours, QStringList({"BRB", "RBB", "BBB"}));
}

}  // namespace

namespace {

// A help archive beside this program (copied there by the build) and an
// opener on PATH that records what it was asked to open.
// The offscreen platform opens no documents: these run on an X display
// (ctest's orbtools_help_under_x). Qt finds the opener once per process, so
// the opener and its record live as long as the process.
class HelpPageExport : public ::testing::Test {
protected:
    // Runs once for the suite. Unpacked help goes under the temporary cache folder, and a shell
    // xdg-open placed first on PATH appends its first argument as one line to opened.txt.
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        qputenv("XDG_CACHE_HOME", folder_->filePath(QStringLiteral("cache")).toUtf8());
        const QString opener = folder_->filePath(QStringLiteral("bin/xdg-open"));
        QDir().mkpath(folder_->filePath(QStringLiteral("bin")));
        WriteFile(opener, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(Opened()).toUtf8());
        ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", folder_->filePath(QStringLiteral("bin")).toUtf8() + ":" + qgetenv("PATH"));
    }
    static void TearDownTestSuite() { delete folder_; }

    void SetUp() override {
        App();
        if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
            GTEST_SKIP() << "the offscreen platform opens no documents";
        QFile::remove(Opened());
    }

    static QString Opened() { return folder_->filePath(QStringLiteral("opened.txt")); }

    // Rereads the record while processing events until count lines appear or 10 seconds pass. It
    // then returns whatever it has, which may be fewer lines.
    static QStringList AwaitOpened(int count) {
        QElapsedTimer timer;
        timer.start();
        QStringList lines;
        do {
            QCoreApplication::processEvents();
            lines = QString::fromUtf8(ReadFile(Opened())).split(u'\n', Qt::SkipEmptyParts);
        } while (lines.size() < count && timer.elapsed() < 10000);
        return lines;
    }

    static QTemporaryDir* folder_;
};

QTemporaryDir* HelpPageExport::folder_ = nullptr;

TEST_F(HelpPageExport, ThePageIsUnpackedAndOpenedWithItsAnchor) {
    ShowHelpPage("family-help.chm", "pages/topic", "part2");
    ShowHelpPage("family-help.chm", "index", "");
    const QStringList opened = AwaitOpened(2);
    ASSERT_EQ(opened.size(), 2);
    // The page path gains .htm and is unpacked under the cache folder, and the anchor becomes the
    // URL fragment. An empty anchor gives no fragment.
    const QUrl topic(opened[0]);
    EXPECT_TRUE(topic.isLocalFile());
    EXPECT_TRUE(topic.path().endsWith(QStringLiteral("/pages/topic.htm"))) << opened[0].toStdString();
    EXPECT_TRUE(topic.path().startsWith(folder_->filePath(QStringLiteral("cache/")))) << opened[0].toStdString();
    EXPECT_EQ(topic.fragment(), QStringLiteral("part2"));
    EXPECT_TRUE(ReadFile(topic.toLocalFile()).contains("Вторая часть."));
    EXPECT_FALSE(QUrl(opened[1]).hasFragment());
    EXPECT_TRUE(QUrl(opened[1]).path().endsWith(QStringLiteral("/index.htm")));
}

TEST_F(HelpPageExport, PagesOutsideTheArchiveAndMissingArchivesOpenNothing) {
    // A page climbing out of the archive, a missing archive and an empty archive name all open
    // nothing, so only the final index page is recorded.
    ShowHelpPage("family-help.chm", "../../../etc/passwd", "");
    ShowHelpPage("no-such-help.chm", "index", "");
    ShowHelpPage("", "index", "");
    ShowHelpPage("family-help.chm", "index", "");  // a last call that does open, to wait for
    const QStringList opened = AwaitOpened(1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QUrl(opened[0]).path().endsWith(QStringLiteral("/index.htm")));
}

}  // namespace
