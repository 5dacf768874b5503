// The controller password dialog over the password store: what it offers,
// what it accepts and what it remembers.
#include "PasswordStore.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetApplication.h"
#include "linkwindows/PasswordDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Controls are found by object name, so renaming them in the form makes findChild return null
// here.
QLineEdit* Field(QDialog& dialog) { return dialog.findChild<QLineEdit*>("ePassword"); }
void Click(QDialog& dialog, const char* button) { dialog.findChild<QPushButton*>(button)->click(); }

TEST(PasswordDialog, OffersTheRememberedPasswordElseTheConfiguredDefault) {
    App();
    TMemoryPasswordStore store;
    TScriptedMessageBoxes boxes;
    // With an empty store the dialog offers the configured default, masked.
    TPswRecordDlgTC65 fresh(store, 4321, boxes);
    EXPECT_EQ(Field(fresh)->text(), "4321");
    EXPECT_EQ(Field(fresh)->echoMode(), QLineEdit::Password);

    store.Remember("55");
    // A remembered value wins over the default.
    TPswRecordDlgTC65 remembered(store, 4321, boxes);
    EXPECT_EQ(Field(remembered)->text(), "55");
}

TEST(PasswordDialog, AcceptsOnlyWholeNumbersUpToTheLimit) {
    struct Case {
        const char* text;
        std::optional<int32_t> password;
    };
    // Values are accepted up to INT32_MAX, and one more is refused. Surrounding spaces are
    // trimmed, while a sign, letters or empty text are refused.
    const Case cases[] = {
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-1", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {" 42 ", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePassword(c.text), c.password) << c.text;
}

TEST(PasswordDialog, RemembersOnlyAConfirmedValidPassword) {
    App();
    TMemoryPasswordStore store;
    TScriptedMessageBoxes boxes;
    {
        TPswRecordDlgTC65 dialog(store, 5907, boxes);
        Field(dialog)->setText("abc");
        // An invalid entry on OK shows exactly one error box and leaves the dialog not accepted.
        Click(dialog, "btnOk");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, kBadPasswordText);
        EXPECT_EQ(boxes.Shown()[0].Caption, QStringLiteral("Ошибка"));
        Click(dialog, "btnCancel");
        EXPECT_FALSE(store.Recall().has_value());  // nothing stored on cancel
    }
    {
        TPswRecordDlgTC65 dialog(store, 5907, boxes);
        Field(dialog)->setText("2468");
        // Cancel stores nothing even when the entered value is valid.
        Click(dialog, "btnCancel");
        EXPECT_FALSE(store.Recall().has_value());
    }
    {
        TPswRecordDlgTC65 dialog(store, 5907, boxes);
        Field(dialog)->setText("2468");
        Click(dialog, "btnOk");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Password(), 2468);
        // The store keeps the text, while Password() gives the parsed number.
        EXPECT_EQ(store.Recall(), "2468");
    }
}

TEST(PasswordDialog, WithoutKeyringNothingIsRememberedButThePasswordIsUsed) {
    App();
    TMemoryPasswordStore store;
    store.SetAvailable(false);
    TScriptedMessageBoxes boxes;
    TDevicePassword password{1, false};
    // AskControllerPassword blocks in the dialog's modal loop. The zero-delay timer is queued
    // before the call and fires inside that loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Field(*dialog)->setText("31");
        Click(*dialog, "btnOk");
    });
    AskControllerPassword(password, store, 5907, boxes, nullptr);
    EXPECT_EQ(password.Password, 31);
    EXPECT_TRUE(password.Entered);
    // The store is made available again only to check that nothing was written while it was
    // unavailable.
    store.SetAvailable(true);
    EXPECT_FALSE(store.Recall().has_value());
}

TEST(PasswordDialog, CancelClearsEnteredAndKeepsThePassword) {
    App();
    TMemoryPasswordStore store;
    TScriptedMessageBoxes boxes;
    // Entered starts true so the test can see Cancel clear it.
    TDevicePassword password{99, true};
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Click(*dialog, "btnCancel");
    });
    AskControllerPassword(password, store, 5907, boxes, nullptr);
    EXPECT_EQ(password.Password, 99);
    EXPECT_FALSE(password.Entered);
}

}  // namespace
