// The plug-in host over real copies of the test plug-ins in a temporary
// "TC65" folder: which files load and in what order, that what was checked
// is what gets loaded, the button tags, a click, the host values,
// EnableHost from another thread, notifications, and the release at close
// with a busy plug-in.
#include "PluginTestSupport.h"

#include "TestApplication.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// A copy of the test plug-in that claims another machine in its ELF header.
QByteArray OtherArchitecture() {
    QFile file(QStringLiteral(TEST_PLUGIN));
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    bytes[18] = char(183);  // e_machine: AArch64
    bytes[19] = 0;
    return bytes;
}

struct THost {
    TRecordingPluginUi ui;
    std::unique_ptr<TPluginHost> host;
    explicit THost(const TPluginFolder& folder, TPluginTrust trust = DefaultPluginTrust()) {
        EnsureApplication();
        host = std::make_unique<TPluginHost>(QDir(folder.ProgramFolder()).filePath("Configurators.ini"),
                                             QCoreApplication::instance(), ui, std::move(trust));
        host->LoadPlugins(folder.ProgramFolder());
    }
    bool Logged(const QString& fragment) const {
        return std::any_of(ui.log.begin(), ui.log.end(), [&](const QString& line) { return line.contains(fragment); });
    }
};

QStringList Captions(const QString& name) { return {name + " 1", name + " 2", name + " 3"}; }

TEST(PluginHost, FolderCases) {
    struct TCase {
        const char* name;
        std::function<void(TPluginFolder&)> fill;
        QStringList captions;
        size_t plugins;
        QStringList logged;  // one fragment per line expected
        QStringList notLoaded;
    };
    const TCase cases[] = {
        {"names sort without regard to case",
         [](TPluginFolder& f) {
             f.Copy("b.so");
             f.Copy("C.so");
             f.Copy("A.so");
         },
         Captions("A") + Captions("b") + Captions("C"),
         3,
         {},
         {}},
        {"a failing init stops the later plug-ins",
         [](TPluginFolder& f) {
             f.Copy("a.so");
             f.Copy("b-failinit.so");
             f.Copy("c.so");
         },
         Captions("a"),
         1,
         {"b-failinit.so: ошибка инициализации (код 1)"},
         {"c.so"}},
        {"a failing GetActions stops the later plug-ins",
         [](TPluginFolder& f) {
             f.Copy("a-failactions.so");
             f.Copy("b.so");
         },
         {},
         0,
         {"a-failactions.so: ошибка при получении действий"},
         {"b.so"}},
        {"a too small icon leaves that plug-in without buttons",
         [](TPluginFolder& f) {
             f.Copy("a-smallicon.so");
             f.Copy("b.so");
         },
         Captions("b"),
         1,
         {"a-smallicon.so не добавлен: действие №1: значок 16×16 имеет размер 8×8"},
         {}},
        {"thousands of actions leave that plug-in without buttons",
         [](TPluginFolder& f) {
             f.Copy("a-many.so");
             f.Copy("b.so");
         },
         Captions("b"),
         1,
         {"a-many.so не добавлен: действие №257: больше 256 действий"},
         {}},
        {"no interface: skipped",
         [](TPluginFolder& f) {
             f.Copy("a-nolib.so");
             f.Copy("b.so");
         },
         Captions("b"),
         1,
         {},
         {}},
        {"a plug-in written in C, with no actions",
         [](TPluginFolder& f) {
             f.Copy("c.so", C_PLUGIN);
             f.Copy("d.so");
         },
         Captions("d"),
         2,
         {},
         {}},
        {"files that are no plug-in are skipped and the others load",
         [](TPluginFolder& f) {
             f.Write("text.so", "no shared object");
             QDir(f.Folder()).mkdir("folder.so");
             ASSERT_TRUE(QFile::link(f.PathOf("nowhere"), f.PathOf("dangling.so")));
             f.Write("arm.SO", OtherArchitecture());
             f.Copy("unresolved.so", C_PLUGIN_WITH_UNRESOLVED);
             f.Copy("noentry.so", C_PLUGIN_WITHOUT_ENTRY);
             f.Copy("readme.txt");
             f.Copy("z.So");
             f.WriteRaw("bad\xff.so");
         },
         Captions("z"),
         1,
         {"text.so пропущен", "folder.so пропущен: это не файл", "dangling.so пропущен: это символическая ссылка",
          "arm.SO пропущен", "unresolved.so пропущен", "noentry.so пропущен: нет функции ProjectLibInit",
          "bad\\xff.so пропущен: имя не в кодировке UTF-8"},
         {}},
        {"links are not followed, wherever they lead",
         [](TPluginFolder& f) {
             QDir program(f.ProgramFolder());
             program.mkdir("open");
             chmod(QFile::encodeName(program.filePath("open")).constData(), 0777);
             ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_PLUGIN), program.filePath("open/x.so")));
             ASSERT_TRUE(QFile::link(program.filePath("open/x.so"), f.PathOf("x.so")));
             ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_PLUGIN), program.filePath("y.so")));
             ASSERT_TRUE(QFile::link(program.filePath("y.so"), f.PathOf("y.so")));
         },
         {},
         0,
         {"x.so пропущен: это символическая ссылка", "y.so пропущен: это символическая ссылка"},
         {"x.so", "y.so"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPluginFolder folder;
        c.fill(folder);
        THost host(folder);
        EXPECT_EQ(ButtonCaptions(*host.host), c.captions);
        std::vector<int> tags(size_t(c.captions.size()));
        std::iota(tags.begin(), tags.end(), 0);
        EXPECT_EQ(ButtonTags(*host.host), tags);
        EXPECT_EQ(host.host->PluginCount(), c.plugins);
        EXPECT_EQ(host.ui.log.size(), c.logged.size()) << host.ui.log.join("\n").toStdString();
        for (const QString& fragment : c.logged)
            EXPECT_TRUE(host.Logged(fragment)) << fragment.toStdString();
        for (const QString& name : c.notLoaded)
            EXPECT_FALSE(TPluginProbe(folder.PathOf(name)).Loaded()) << name.toStdString();
    }
}

TEST(PluginHost, RefusedPluginIsReleased) {
    TPluginFolder folder;
    const QString path = folder.Copy("a-smallicon.so");
    THost host(folder);
    EXPECT_EQ(TPluginProbe(path).Journal(), (QStringList{"init app", "getactions", "refused 1", "release 0"}));
}

TEST(PluginHost, ClickRunsExecuteOfTheActionWithItsTag) {
    TPluginFolder folder;
    const QString a = folder.Copy("A.so");
    const QString b = folder.Copy("b.so");
    THost host(folder);
    EXPECT_TRUE(host.host->PluginActionClick(1));
    EXPECT_TRUE(host.host->PluginActionClick(3));
    EXPECT_FALSE(host.host->PluginActionClick(6));
    EXPECT_FALSE(host.host->PluginActionClick(-1));
    EXPECT_TRUE(TPluginProbe(a).Journal().contains("execute 102"));
    EXPECT_EQ(TPluginProbe(b).Journal().filter("execute"), QStringList{"execute 101"});
}

TEST(PluginHost, HostValuesAndEnableHostAsTheContractSays) {
    TPluginFolder folder;
    const QString path = folder.Copy("a.so");
    THost host(folder);
    IProjectHost* plugins = TPluginProbe(path).Host();
    ASSERT_NE(plugins, nullptr);
    const void* const untouched = reinterpret_cast<const void*>(0x1234);

    struct TValueCase {
        int32_t index;
        int32_t result;
    };
    for (const TValueCase& c : {TValueCase{0, 0}, {1, -1}, {2, 0}, {3, -1}, {-1, -1}}) {
        SCOPED_TRACE(c.index);
        const void* value = untouched;
        EXPECT_EQ(plugins->Vtbl->GetHostValue(plugins, c.index, &value), c.result);
        if (c.index == 0)
            EXPECT_EQ(QString::fromUtf8(static_cast<const char*>(value)),
                      QDir(folder.ProgramFolder()).filePath("Configurators.ini"));
        else if (c.index == 2)
            EXPECT_EQ(*static_cast<const int32_t*>(value), 2);
        else
            EXPECT_EQ(value, untouched);
    }
    EXPECT_EQ(plugins->Vtbl->GetHostValue(plugins, 0, nullptr), -1);

    for (int32_t index : {0, 1, 2, -1})
        EXPECT_EQ(plugins->Vtbl->EnableHost(plugins, index), -1) << index;
    EXPECT_EQ(host.ui.enabled, (std::vector<bool>{false, true}));

    const TProjectGuid hostGuid = PROJECT_GUID_IPROJECTHOST;
    const TProjectGuid libGuid = PROJECT_GUID_IPROJECTLIB;
    void* object = nullptr;
    EXPECT_EQ(plugins->Vtbl->QueryInterface(plugins, &hostGuid, &object), PROJECT_S_OK);
    EXPECT_EQ(object, plugins);
    plugins->Vtbl->Release(plugins);
    EXPECT_EQ(plugins->Vtbl->QueryInterface(plugins, &libGuid, &object), PROJECT_E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST(PluginHost, EnableHostFromAnotherThreadIsCarriedOutOnTheMainThread) {
    TPluginFolder folder;
    const QString path = folder.Copy("a.so");
    THost host(folder);
    IProjectHost* plugins = TPluginProbe(path).Host();
    int32_t result = 0;
    std::thread worker([&] { result = plugins->Vtbl->EnableHost(plugins, PROJECT_HOST_DISABLE); });
    worker.join();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(host.ui.enabled.empty());  // the main thread has not served its events yet
    ASSERT_TRUE(WaitUntil([&] { return !host.ui.enabled.empty(); }));
    EXPECT_EQ(host.ui.enabled, std::vector<bool>{false});
    EXPECT_EQ(host.ui.onMainThread, std::vector<bool>{true});
}

TEST(PluginHost, BusyPluginHoldsTheReleaseAndThoseBeforeItAreGone) {
    TPluginFolder folder;
    const TPluginProbe a(folder.Copy("a.so"));
    const TPluginProbe b(folder.Copy("b-busy.so"));
    const TPluginProbe c(folder.Copy("c.so"));
    THost host(folder);
    ASSERT_TRUE(a.Loaded() && b.Loaded() && c.Loaded());

    host.host->Notify(PROJECT_NOTIFY_REFRESH);
    for (const TPluginProbe* probe : {&a, &b, &c})
        EXPECT_EQ(probe->Journal().filter("notify"), QStringList{"notify 11 0"});

    EXPECT_FALSE(host.host->ReleasePlugins());
    EXPECT_FALSE(host.host->ReleasePlugins());  // asked again, still busy
    EXPECT_EQ(a.Journal().filter("release"), QStringList{"release 0"});
    EXPECT_EQ(b.Journal().filter("isbusy").size(), 2);
    EXPECT_TRUE(b.Journal().filter("release").isEmpty());
    EXPECT_TRUE(c.Journal().filter("isbusy").isEmpty());
    EXPECT_EQ(host.host->PluginCount(), 2u);

    // The released one is no longer notified, and its buttons find nothing.
    host.host->Notify(PROJECT_NOTIFY_AUTOPOLL_TICK);
    EXPECT_TRUE(a.Journal().filter("notify 13").isEmpty());
    EXPECT_EQ(b.Journal().filter("notify 13").size(), 1);
    EXPECT_EQ(c.Journal().filter("notify 13").size(), 1);
    EXPECT_FALSE(host.host->PluginActionClick(0));
    EXPECT_TRUE(host.host->PluginActionClick(3));

    b.SetBusy(false);
    EXPECT_TRUE(host.host->ReleasePlugins());
    EXPECT_EQ(host.host->PluginCount(), 0u);
    EXPECT_EQ(b.Journal().filter("release"), QStringList{"release 0"});
    EXPECT_EQ(c.Journal().filter("release"), QStringList{"release 0"});
}

// A plug-in's call may serve events, and so a close may come in the middle
// of it: the plug-in counts as busy until its call has returned.
TEST(PluginHost, PluginIsNotReleasedInTheMiddleOfItsOwnCall) {
    TPluginFolder folder;
    const TPluginProbe a(folder.Copy("a.so"));
    THost host(folder);
    struct TContext {
        TPluginHost* host;
        std::optional<bool> released;
    } context{host.host.get(), {}};
    a.DuringExecute(
        [](void* c) {
            auto* context = static_cast<TContext*>(c);
            context->released = context->host->ReleasePlugins();
        },
        &context);
    EXPECT_TRUE(host.host->PluginActionClick(0));
    a.DuringExecute(nullptr, nullptr);
    ASSERT_TRUE(context.released.has_value());
    EXPECT_FALSE(*context.released);
    EXPECT_TRUE(a.Journal().filter("release").isEmpty());
    EXPECT_TRUE(host.host->ReleasePlugins());
    EXPECT_EQ(a.Journal().filter(QRegularExpression("^(execute|back|release)")),
              (QStringList{"execute 101", "back from 101", "release 0"}));
}

TEST(PluginHost, DestroyingTheHostReleasesThePluginsStillHeld) {
    TPluginFolder folder;
    const TPluginProbe a(folder.Copy("a.so"));
    const TPluginProbe b(folder.Copy("b-busy.so"));
    {
        THost host(folder);
        EXPECT_TRUE(a.Journal().filter("release").isEmpty());
    }
    EXPECT_EQ(a.Journal().filter("release"), QStringList{"release 0"});
    EXPECT_EQ(b.Journal().filter("release"), QStringList{"release 0"});
}

// A plug-in runs as the operator: what another account could have written
// is not loaded.
TEST(PluginHost, FilesOtherAccountsMayWriteAreSkipped) {
    constexpr uid_t kStranger = 54321;
    constexpr gid_t kNobodysGroup = 65534;
    struct TCase {
        const char* name;
        mode_t fileMode;
        uid_t fileOwner;
        mode_t folderMode;
        uid_t folderOwner;
        bool trustStranger;       // the stranger owns the program
        const char* logged;       // null: the plug-in loads
        gid_t group = gid_t(-1);  // of the file and the folder; -1: as made
    };
    const uid_t me = getuid();
    const TCase cases[] = {
        {"ordinary", 0755, me, 0755, me, false, nullptr},
        {"group-writable file", 0775, me, 0755, me, false, "a.so пропущен: доступен для записи группе"},
        {"group-writable folder", 0755, me, 0775, me, false, "TC65 пропущена: доступен для записи группе"},
        {"file of root that another group may write", 0664, 0, 0755, 0, false,
         "a.so пропущен: доступен для записи группе (gid 65534)", kNobodysGroup},
        {"file of another group, not writable by it", 0755, me, 0755, me, false, nullptr, kNobodysGroup},
        {"world-writable file", 0757, me, 0755, me, false, "a.so пропущен: доступен для записи всем"},
        {"world-writable folder", 0755, me, 0777, me, false, "TC65 пропущена: доступен для записи всем"},
        {"file of another account", 0755, kStranger, 0755, me, false, "a.so пропущен: принадлежит другому"},
        {"folder of another account", 0755, me, 0755, kStranger, false, "TC65 пропущена: принадлежит другому"},
        {"file of the program's owner", 0755, kStranger, 0755, me, true, nullptr},
    };
    // Without root the rows that need another owner or group are left out,
    // and the test says so at its end; the others run all the same.
    QStringList needRoot;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.fileOwner != me || c.folderOwner != me || c.group != gid_t(-1)) && geteuid() != 0) {
            needRoot << QString::fromUtf8(c.name);
            continue;
        }
        TPluginFolder folder;
        const QByteArray file = QFile::encodeName(folder.Copy("a.so"));
        const QByteArray dir = QFile::encodeName(folder.Folder());
        ASSERT_EQ(chown(file.constData(), c.fileOwner, c.group), 0);
        ASSERT_EQ(chown(dir.constData(), c.folderOwner, c.group), 0);
        // After the owners: a change of owner may clear mode bits.
        ASSERT_EQ(chmod(file.constData(), c.fileMode), 0);
        ASSERT_EQ(chmod(dir.constData(), c.folderMode), 0);
        TPluginTrust trust = DefaultPluginTrust();
        if (c.trustStranger)
            trust.Owners.push_back(kStranger);
        THost host(folder, trust);
        EXPECT_EQ(host.host->PluginCount(), c.logged ? 0u : 1u);
        if (c.logged)
            EXPECT_TRUE(host.Logged(QString::fromUtf8(c.logged))) << host.ui.log.join("\n").toStdString();
        else
            EXPECT_TRUE(host.ui.log.isEmpty()) << host.ui.log.join("\n").toStdString();
    }
    if (!needRoot.isEmpty())
        GTEST_SKIP() << "giving a file to another account or group needs root; not run: "
                     << needRoot.join(", ").toStdString();
}

// What is checked is what gets loaded. A file is swapped for another one,
// which another account could have written, in a tight loop while the host
// starts again and again; the other file's constructor leaves a marker the
// moment it is loaded.
class PluginSwap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(markerDir_.isValid());
        qputenv("DESK_TEST_PLUGIN_MARKER", QFile::encodeName(Marker()));
    }
    void TearDown() override { qunsetenv("DESK_TEST_PLUGIN_MARKER"); }
    QString Marker() const { return markerDir_.filePath("marker"); }

    QTemporaryDir markerDir_;
};

void ExchangeUntil(const QByteArray& a, const QByteArray& b, const std::atomic<bool>& stop) {
    while (!stop)
        renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
}

TEST_F(PluginSwap, ASwapWithinTheFolderNeverLoadsTheUncheckedFile) {
    int loaded = 0;
    for (int start = 0; start < 100; ++start) {
        TPluginFolder folder;
        const QByteArray plugin = QFile::encodeName(folder.Copy("a.so", C_PLUGIN));
        const QByteArray other = QFile::encodeName(folder.Copy("a.other", C_PLUGIN_WITH_MARKER));
        ASSERT_EQ(chmod(other.constData(), 0757), 0) << "world-writable: never to be loaded";
        std::atomic<bool> stop = false;
        std::thread swapper(ExchangeUntil, plugin, other, std::cref(stop));
        THost host(folder);
        stop = true;
        swapper.join();
        loaded += int(host.host->PluginCount());
        ASSERT_FALSE(QFile::exists(Marker())) << "the unchecked file was loaded at start " << start;
    }
    std::printf("the checked file loaded in %d of 100 starts, the other refused in the rest\n", loaded);
}

TEST_F(PluginSwap, AnotherAccountSwappingALinkTargetGetsNothingLoaded) {
    if (geteuid() != 0)
        GTEST_SKIP() << "running a loop as another account needs root";
    constexpr int kStranger = 54321;  // a bare number: setpriv needs no account for it
    TPluginFolder folder;
    QDir program(folder.ProgramFolder());
    ASSERT_EQ(chmod(QFile::encodeName(program.path()).constData(), 0755), 0);
    ASSERT_TRUE(program.mkdir("open"));
    ASSERT_EQ(chmod(QFile::encodeName(program.filePath("open")).constData(), 0777), 0);
    ASSERT_TRUE(QFile::copy(C_PLUGIN, program.filePath("open/x.so")));
    ASSERT_TRUE(QFile::copy(C_PLUGIN_WITH_MARKER, program.filePath("open/theirs.so")));
    ASSERT_EQ(chown(QFile::encodeName(program.filePath("open/theirs.so")).constData(), kStranger, kStranger), 0);
    ASSERT_TRUE(QFile::link(program.filePath("open/x.so"), folder.PathOf("x.so")));

    // The other account's loop swaps the two names for at most a minute.
    const char* script = R"(
import ctypes, sys, time
libc = ctypes.CDLL(None, use_errno=True)
a, b = (p.encode() for p in sys.argv[1:3])
if libc.renameat2(-100, a, -100, b, 2) != 0:
    sys.exit("cannot swap: errno %d" % ctypes.get_errno())
print("swapping", flush=True)
end = time.monotonic() + 60
while time.monotonic() < end:
    libc.renameat2(-100, a, -100, b, 2)
)";
    QProcess swapper;
    swapper.start("setpriv", {"--reuid=" + QString::number(kStranger), "--regid=" + QString::number(kStranger),
                              "--clear-groups", "/usr/bin/python3", "-c", script, program.filePath("open/x.so"),
                              program.filePath("open/theirs.so")});
    ASSERT_TRUE(swapper.waitForReadyRead(10000))
        << "the other account's loop did not start: " << swapper.readAllStandardError().toStdString();
    for (int start = 0; start < 50; ++start) {
        THost host(folder);
        EXPECT_EQ(host.host->PluginCount(), 0u);
        EXPECT_TRUE(host.Logged("x.so пропущен: это символическая ссылка")) << host.ui.log.join("\n").toStdString();
        ASSERT_FALSE(QFile::exists(Marker())) << "the other account's file was loaded at start " << start;
    }
    swapper.kill();
    EXPECT_TRUE(swapper.waitForFinished(10000));
}

TEST(PluginHost, NoFolderNoPlugins) {
    TPluginFolder folder;
    QDir(folder.Folder()).removeRecursively();
    THost host(folder);
    EXPECT_EQ(host.host->PluginCount(), 0u);
    EXPECT_TRUE(host.ui.log.isEmpty());
}

}  // namespace
