/*
 * Tests the password stores: an in-memory store, a reader of a password kept in plain text in an
 * INI section, and the keyring store, which offers a legacy source's value when no keyring service
 * answers.
 */
#include "PasswordStore.h"

#include "PlatformTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MemoryPasswordStore, RemembersUntilForgottenAndNothingWhenUnavailable) {
    TMemoryPasswordStore store;
    EXPECT_FALSE(store.Recall().has_value());
    EXPECT_TRUE(store.Remember(QStringLiteral("1234")));
    EXPECT_EQ(store.Recall(), QStringLiteral("1234"));
    store.Forget();
    EXPECT_FALSE(store.Recall().has_value());
    // Once the store is unavailable, Remember reports failure and Recall yields nothing, although
    // nothing was forgotten.
    store.SetAvailable(false);
    EXPECT_FALSE(store.Remember(QStringLiteral("99")));
    EXPECT_FALSE(store.Recall().has_value());
}

TEST(IniLegacyPasswordSource, ReadsThePlainValueAndErasesOnlyIt) {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("machine.ini"));
    WriteFile(path, "[Software\\Groundware\\AutoUserAndPassword]\nPSW=777\nUSR=1\n");
    // Erase removes only the PSW line; the USR line in the same section stays.
    TIniLegacyPasswordSource legacy(path, QStringLiteral("Software\\Groundware\\AutoUserAndPassword"));
    EXPECT_EQ(legacy.Read(), QStringLiteral("777"));
    legacy.Erase();
    EXPECT_FALSE(legacy.Read().has_value());
    EXPECT_TRUE(ReadFile(path).contains("USR=1"));
}

// Legacy source with a fixed password that records whether Erase ran, so the test can see that a
// failed Remember does not erase it.
class FixedLegacy : public ILegacyPasswordSource {
public:
    std::optional<QString> Read() override { return QStringLiteral("4321"); }
    void Erase() override { erased = true; }
    bool erased = false;
};

// As on a build machine: no session bus, so no keyring service.
TEST(KeyringPasswordStore, WithoutAKeyringNothingIsRememberedAndNothingWrittenInPlain) {
    // Pointing the session bus at a path that does not exist and dropping DISPLAY makes the
    // keyring unreachable even on a desktop.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/desk-test-bus", 1);
    unsetenv("DISPLAY");
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    FixedLegacy legacy;
    TKeyringPasswordStore store(QStringLiteral("DeskTC65-test"), QStringLiteral("AccessPassword"), &legacy, 5000);
    EXPECT_FALSE(store.Remember(QStringLiteral("1234")));
    EXPECT_FALSE(store.LastError().isEmpty());
    EXPECT_FALSE(legacy.erased);
    EXPECT_EQ(store.Recall(), QStringLiteral("4321"));  // the old plain value is still offered

    // A store built from a name alone has no legacy source, so Recall is empty, and Forget is
    // called to show it does not throw without a keyring.
    TKeyringPasswordStore bare(QStringLiteral("DeskTC65-test"));
    EXPECT_FALSE(bare.Recall().has_value());
    bare.Forget();
}

}  // namespace
