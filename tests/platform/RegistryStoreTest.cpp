/*
 * Tests TRegistryStore, which keeps registry-style keys in INI files whose paths come from two
 * environment variables, one for the machine root and one for the user root. Before each test the
 * fixture points both variables into its own temporary folder and creates the folders. Tests then
 * write sample INI text, read it back through the store, and check key lookup, value order,
 * quoting and refused writes. ClassesRoot is served from Software\Classes in both files, with the
 * user file consulted first. Two tests go outside the store: one reads the result with Python's
 * configparser, the other forks two writer processes to check that no value is lost.
 */
#include "RegistryStore.h"

#include "PlatformTestSupport.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using R = TRegistryRoot;

// Two store files in a folder of the test's own, named by the environment.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        machine_ = folder_.filePath(QStringLiteral("machine/registry.ini"));
        user_ = folder_.filePath(QStringLiteral("user/registry.ini"));
        // qputenv changes the process environment, which the writers forked in
        // TwoWritingProcessesLoseNothing inherit.
        qputenv(kMachineRegistryVariable, machine_.toUtf8());
        qputenv(kUserRegistryVariable, user_.toUtf8());
        // Both folders are created so that a write has somewhere to put its file even when no file
        // exists yet.
        QDir().mkpath(folder_.filePath(QStringLiteral("machine")));
        QDir().mkpath(folder_.filePath(QStringLiteral("user")));
    }

    QTemporaryDir folder_;
    QString machine_;
    QString user_;
    TRegistryStore store_;
};

// App's values are out of alphabetical order and include the default "@", the Empty section is
// spelt in lower case, Deep exists only through its deepest descendant, and the Classes key also
// appears in the user file with another default.
constexpr char kMachineFile[] =
    "[Software\\Firm\\App]\n"
    "Zeta=last\n"
    "@=the default\n"
    "Alpha=1\n"
    "[software\\firm\\app\\Empty]\n"
    "[Software\\Firm\\App\\Deep\\Deeper\\Deepest]\n"
    "x=0\n"
    "[Software\\Classes\\CLSID\\{X}\\LocalServer32]\n"
    "@=machine program\n"
    "Only=machine\n";

constexpr char kUserFile[] =
    "[Software\\Classes\\CLSID\\{X}\\LocalServer32]\n"
    "@=user program\n";

TEST_F(RegistryStoreTest, KeysAreSectionsAndTheirImpliedParents) {
    WriteFile(machine_, kMachineFile);
    struct Case {
        const char16_t* path;
        bool exists;
        QStringList subKeys;
    } cases[] = {
        {u"Software\\Firm\\App", true, {QStringLiteral("Empty"), QStringLiteral("Deep")}},
        {u"\\SOFTWARE\\firm\\app\\", true, {QStringLiteral("Empty"), QStringLiteral("Deep")}},
        {u"Software\\Firm\\App\\Empty", true, {}},
        {u"Software\\Firm\\App\\Deep", true, {QStringLiteral("Deeper")}},
        {u"Software\\Firm", true, {QStringLiteral("App")}},
        {u"Software\\Fir", false, {}},
        {u"Software\\Firm\\App\\Missing", false, {}},
    };
    // Paths match whatever their case and with stray leading or trailing backslashes; a key exists
    // when it is a section or a whole-component prefix of one, so Software\Firm and Deep exist
    // only as parents while "Software\Fir" does not; SubKeyNames lists children in the order they
    // first appear.
    for (const Case& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(store_.KeyExists(R::LocalMachine, path), c.exists);
        const auto subKeys = store_.SubKeyNames(R::LocalMachine, path);
        EXPECT_EQ(subKeys.has_value(), c.exists);
        if (subKeys) {
            EXPECT_EQ(*subKeys, c.subKeys);
        }
    }
}

TEST_F(RegistryStoreTest, ValuesComeInFileOrderWithTheDefaultAsEmptyName) {
    WriteFile(machine_, kMachineFile);
    const QString app = QStringLiteral("Software\\Firm\\App");
    // "@" is reported as an empty name and read with an empty name; names match whatever their
    // case; "last" is not an integer, so ReadInteger gives nullopt, and "1" reads as true.
    EXPECT_EQ(store_.ValueNames(R::LocalMachine, app), QStringList({"Zeta", "", "Alpha"}));
    EXPECT_EQ(store_.ReadString(R::LocalMachine, app, {}), QStringLiteral("the default"));
    EXPECT_EQ(store_.ReadString(R::LocalMachine, app, QStringLiteral("ALPHA")), QStringLiteral("1"));
    EXPECT_EQ(store_.ReadInteger(R::LocalMachine, app, QStringLiteral("Alpha")), 1);
    EXPECT_EQ(store_.ReadInteger(R::LocalMachine, app, QStringLiteral("Zeta")), std::nullopt);
    EXPECT_EQ(store_.ReadBool(R::LocalMachine, app, QStringLiteral("Alpha")), true);
    // No user file is written in this test, so the same path under CurrentUser gives nothing.
    EXPECT_EQ(store_.ReadString(R::CurrentUser, app, QStringLiteral("Alpha")), std::nullopt);
    EXPECT_EQ(store_.ValueNames(R::LocalMachine, app + QStringLiteral("\\Missing")), std::nullopt);
}

TEST_F(RegistryStoreTest, ClassesRootReadsTheUserFileFirstAndIsReadOnly) {
    WriteFile(machine_, kMachineFile);
    WriteFile(user_, kUserFile);
    const QString key = QStringLiteral("CLSID\\{X}\\LocalServer32");
    // The default comes from the user file, while "Only", present only in the machine file, is
    // still found there; any write under ClassesRoot is refused.
    EXPECT_EQ(store_.ReadString(R::ClassesRoot, key, {}), QStringLiteral("user program"));
    EXPECT_EQ(store_.ReadString(R::ClassesRoot, key, QStringLiteral("Only")), QStringLiteral("machine"));
    EXPECT_EQ(store_.SubKeyNames(R::ClassesRoot, QStringLiteral("CLSID")), QStringList({"{X}"}));
    EXPECT_FALSE(store_.WriteString(R::ClassesRoot, key, {}, QStringLiteral("x")));
}

TEST_F(RegistryStoreTest, WritesRefuseWhatTheFileCouldNotKeep) {
    WriteFile(machine_, kMachineFile);
    const QByteArray before = ReadFile(machine_);
    const QString key = QStringLiteral("Software\\Firm\\App");
    struct Case {
        QString path, name, value;
    } refused[] = {
        {key, QStringLiteral("a=b"), QStringLiteral("v")},
        {key, QStringLiteral("a\nb"), QStringLiteral("v")},
        {key, QStringLiteral("[x]"), QStringLiteral("v")},
        {key, QStringLiteral(" padded"), QStringLiteral("v")},
        {key, QStringLiteral("name"), QStringLiteral("two\nlines")},
        {QStringLiteral("Bad]Key"), QStringLiteral("name"), QStringLiteral("v")},
        {QStringLiteral("\\\\"), QStringLiteral("name"), QStringLiteral("v")},
    };
    // Each name, value or path would change the INI layout: '=' splitting a name, a newline ending
    // the line, brackets, a leading blank, or a path made only of separators; WriteString and
    // ReplaceValues must both refuse, and the file must stay byte for byte the same.
    for (const Case& c : refused) {
        SCOPED_TRACE((c.path + u'|' + c.name + u'|' + c.value).toStdString());
        EXPECT_FALSE(store_.WriteString(R::LocalMachine, c.path, c.name, c.value));
        EXPECT_FALSE(store_.ReplaceValues(R::LocalMachine, c.path, {{c.name, c.value}}));
    }
    EXPECT_EQ(ReadFile(machine_), before);
}

TEST_F(RegistryStoreTest, ReplacedValuesAreWhatAnIndependentReaderSees) {
    WriteFile(machine_, kMachineFile);
    const QString ports = QStringLiteral("Software\\Firm\\App\\Ports");
    // Ports does not exist yet, so this write creates it with a value "7" that ReplaceValues must
    // then remove.
    ASSERT_TRUE(store_.WriteString(R::LocalMachine, ports, QStringLiteral("7"), QStringLiteral("old")));
    // Cyrillic text and a '%' check that the file is written as UTF-8 and read back by
    // configparser without change.
    ASSERT_TRUE(store_.ReplaceValues(R::LocalMachine, ports, {{"0", "COM1:9600"}, {"1", "Порт 2"}, {"2", "100%"}}));
    const TConfigSections sections = ReadWithConfigParser(machine_);
    const auto written = sections.find("Software\\Firm\\App\\Ports");
    ASSERT_NE(written, sections.end());
    EXPECT_EQ(written->second,
              (std::map<std::string, std::string>{{"0", "COM1:9600"}, {"1", "Порт 2"}, {"2", "100%"}}));
    // configparser lower-cases keys, hence "zeta"; the other sections must survive the rewrite of
    // Ports.
    EXPECT_EQ(sections.at("Software\\Firm\\App").at("zeta"), "last");
    // An empty list leaves the key, without values.
    ASSERT_TRUE(store_.ReplaceValues(R::LocalMachine, ports, {}));
    EXPECT_EQ(store_.ValueNames(R::LocalMachine, ports), QStringList());
}

TEST_F(RegistryStoreTest, WrittenStringsComeBackByteForByte) {
    const QString key = QStringLiteral("Software\\Firm\\App");
    // Each value is one a plain key=value line would alter on reading: blanks at either end,
    // quotes, '=' and ';'; the empty string must come back empty rather than missing.
    const QString values[] = {
        QStringLiteral(" lead"),
        QStringLiteral("trail "),
        QStringLiteral("\t both \t"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("\"open"),
        QStringLiteral("a = b"),
        QStringLiteral("; x"),
        QStringLiteral(" Порт "),
        QStringLiteral("\" in quotes \""),
        QString(),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(store_.WriteString(R::CurrentUser, key, QStringLiteral("v"), value));
        // value_or turns a missing value into "(none)", so a nullopt fails visibly instead of
        // comparing equal to an empty string.
        EXPECT_EQ(store_.ReadString(R::CurrentUser, key, QStringLiteral("v"))
                      .value_or(QStringLiteral("(none)"))
                      .toStdString(),
                  value.toStdString());
    }
}

TEST_F(RegistryStoreTest, HandWrittenValuesReadAsTheyDidButBlanksInQuotes) {
    // Blanks around an unquoted value are trimmed; a value in one pair of quotes is unwrapped only
    // when its text begins or ends with a blank, so "/opt/orb" keeps its quotes, as do unbalanced
    // quotes and a command line mixing quoted and bare words.
    WriteFile(machine_,
              "[K]\nplain =  spaced out  \nquoted=\" in quotes \"\nopen=\"open\nclosed=closed\"\nempty=\n"
              "command=\"/opt/orb server\" --embedding \"two words\"\npath=\"/opt/orb\"\n");
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "spaced out"},
        {"quoted", " in quotes "},
        {"open", "\"open"},
        {"closed", "closed\""},
        {"empty", ""},
        {"command", "\"/opt/orb server\" --embedding \"two words\""},
        {"path", "\"/opt/orb\""},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(store_.ReadString(R::LocalMachine, QStringLiteral("K"), QString::fromUtf8(name))
                      .value_or(QStringLiteral("(none)"))
                      .toStdString(),
                  value);
    }
}

TEST_F(RegistryStoreTest, AFailedWriteLeavesTheFileAsItWas) {
    WriteFile(machine_, kMachineFile);
    // The lock cannot be taken where a folder has the lock file's name.
    ASSERT_TRUE(QDir().mkpath(machine_ + QStringLiteral(".lock")));
    // ReplaceValues must report failure instead of writing without the lock.
    EXPECT_FALSE(store_.ReplaceValues(R::LocalMachine, QStringLiteral("Software\\Firm\\App"), {{"a", "b"}}));
    EXPECT_EQ(ReadFile(machine_), QByteArray(kMachineFile));
}

TEST_F(RegistryStoreTest, TwoWritingProcessesLoseNothing) {
    constexpr int kValues = 150;
    const QString key = QStringLiteral("Software\\Shared");
    pid_t writers[2];
    // Each child writes 150 distinct names under one key of the user file through its own store,
    // so the final count must be 300; a lost update from two overlapping writes would show as
    // fewer.
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            bool all = true;
            for (int i = 0; i < kValues; ++i)
                all &= TRegistryStore().WriteString(R::CurrentUser, key, QStringLiteral("w%1_%2").arg(w).arg(i),
                                                    QString::number(i));
            // _exit skips gtest and static destructors in the child, so only the parent reports;
            // exit code 0 means every write succeeded.
            _exit(all ? 0 : 1);
        }
    }
    // A writer stuck on the lock fails the test instead of holding it.
    const QDeadlineTimer deadline(60000);
    for (pid_t writer : writers) {
        int status = 0;
        pid_t ended = 0;
        // Polls with WNOHANG so that the 60 s deadline, shared by both writers, can end the wait.
        while ((ended = waitpid(writer, &status, WNOHANG)) == 0 && !deadline.hasExpired())
            QThread::msleep(10);
        // A writer still running at the deadline is killed so that it cannot outlive the test
        // while holding the lock.
        if (ended == 0)
            kill(writer, SIGKILL);
        ASSERT_EQ(ended, writer) << "a writer did not end within 60 s";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto names = store_.ValueNames(R::CurrentUser, key);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->size(), 2 * kValues);
}

}  // namespace
