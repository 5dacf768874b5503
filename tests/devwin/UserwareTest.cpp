// The userware update's logic: the descriptor's keys, the package checks
// (the archive against an independent zip reader and against crafted
// archives), the check on its worker thread, the controller's data, the
// block plan, and the upload's requests, questions and failures.
#include "ChildProcess.h"
#include "CraftedZip.h"
#include "DebianPython.h"
#include "EndlessPackageLoader.h"
#include "FakeLink.h"
#include "NonRegularFiles.h"
#include "QtPrinters.h"
#include "ScriptedMessageBoxes.h"
#include "TestApplication.h"
#include "TestFiles.h"
#include "WireBytes.h"
#include "userware/JarCheck.h"
#include "userware/PackageCheck.h"
#include "userware/UserwareUpdateLogic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// JadValue matches the key only at offset 0 or right after LF, CR or CRLF, with an optional
// leading byte-order mark. It is case-sensitive and needs a colon after the key. It trims blanks
// and any byte-order mark off the value, and the first matching line wins. An empty value gives an
// empty string, which is distinct from nullopt for a missing key.
TEST(JadValue, KeysCountOnlyAtLineStarts) {
    struct Case {
        const char* name;
        QByteArray data;
        std::optional<QString> value;
    } cases[] = {
        {"LF", "A: 1\nMIDlet-Version: 3.2.1\nB: 2\n", "3.2.1"},
        {"CRLF", "A: 1\r\nMIDlet-Version: 3.2.1\r\n", "3.2.1"},
        {"CR", "A: 1\rMIDlet-Version: 3.2.1\rB: 2", "3.2.1"},
        {"no blank, no line end", "MIDlet-Version:3.2.1", "3.2.1"},
        {"blanks around the value", "MIDlet-Version: \t 3.2.1 \t\r\n", "3.2.1"},
        {"a byte-order mark first", "\xEF\xBB\xBFMIDlet-Version: 3.2.1\n", "3.2.1"},
        {"a byte-order mark in the value", "MIDlet-Version:\xEF\xBB\xBF 3.2.1\n", "3.2.1"},
        {"the first line wins", "MIDlet-Version: 1\nMIDlet-Version: 2\n", "1"},
        {"inside another key", "X-MIDlet-Version: 9\nMIDlet-Version: 1\n", "1"},
        {"inside a value", "Note: MIDlet-Version: 9\n", std::nullopt},
        {"the key without a colon", "MIDlet-Version 9\n", std::nullopt},
        {"another case", "midlet-version: 9\n", std::nullopt},
        {"the key at the very end", "A: 1\nMIDlet-Version", std::nullopt},
        {"an empty value", "MIDlet-Version:\n", QString()},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JadValue(c.data, "MIDlet-Version"), c.value);
    }
}

// Builds a minimal descriptor, each line ending in LF, with the version defaulting to 3.2.1R2.
QByteArray Jad(const QByteArray& jarSize, const QByteArray& buildTime, const QByteArray& version = "3.2.1R2") {
    return "MIDlet-Name: KW\nMIDlet-Version: " + version + "\nMIDlet-Jar-Size: " + jarSize +
           "\nBuild-Time: " + buildTime + "\n";
}

// The size must be all digits and fit a signed 32-bit int: 2147483647 passes and 2147483648 fails.
// The build time must be fourteen digits naming a real day and time. An absent build time is
// quoted in the error as an empty string.
TEST(JadFile, SizeAndBuildTimeMustBeWhole) {
    const QString badSize = QStringLiteral("В файле JAD нет верного размера файла JAR (MIDlet-Jar-Size).");
    struct Case {
        const char* name;
        QByteArray data;
        QString error;
    } cases[] = {
        {"a good descriptor", Jad("1234", "20240305140709"), {}},
        {"the largest size", Jad("2147483647", "20240305140709"), {}},
        {"a size of 2^31", Jad("2147483648", "20240305140709"), badSize},
        {"a negative size", Jad("-5", "20240305140709"), badSize},
        {"letters in the size", Jad("12a", "20240305140709"), badSize},
        {"no size", "MIDlet-Version: 1\nBuild-Time: 20240305140709\n", badSize},
        {"a build time of 13 characters", Jad("1", "2024030514070"),
         QStringLiteral("Неверная дата сборки (Build-Time) в файле JAD: \"2024030514070\".")},
        {"no build time", "MIDlet-Jar-Size: 1\n",
         QStringLiteral("Неверная дата сборки (Build-Time) в файле JAD: \"\".")},
        {"no such date", Jad("1", "20240230140709"),
         QStringLiteral("Неверная дата сборки (Build-Time) в файле JAD: \"20240230140709\".")},
        {"a letter in the time", Jad("1", "2024030514070X"),
         QStringLiteral("Неверная дата сборки (Build-Time) в файле JAD: \"2024030514070X\".")},
        {"binary", QByteArray("\x00\x01\xFF\xFE\x00MIDlet", 11), badSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TJadParse parsed = ParseJad(c.data);
        EXPECT_EQ(parsed.Error, c.error);
        // Jad is present exactly when Error is empty.
        EXPECT_EQ(parsed.Jad.has_value(), c.error.isEmpty());
    }
    const TJadParse good = ParseJad(Jad("1234", "20240305140709"));
    EXPECT_EQ(good.Jad->JarSize, 1234);
    EXPECT_EQ(good.Jad->Version, "3.2.1R2");
    // The fourteen digits are read as yyyyMMddhhmmss in UTC.
    EXPECT_EQ(good.Jad->BuildTime, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC));
}

// DeviceFileName upper-cases the name. It allows only Latin letters, digits, dot, underscore and
// hyphen, and the name must start with a letter or digit. In this table the .upd suffix appears
// only for the KW names.
TEST(DeviceFileName, UpperCaseAndOnlySafeCharacters) {
    struct Case {
        QString local;
        std::optional<QString> device;
    } cases[] = {
        {"KW.jad", "KW.JAD.upd"},   {"kw.JAR", "KW.JAR.upd"},  {"app_1-2.jar", "APP_1-2.JAR"}, {"9.jar", "9.JAR"},
        {".kw.jad", std::nullopt},  {"-kw.jad", std::nullopt}, {"kw jad", std::nullopt},       {"кв.jad", std::nullopt},
        {"kw.jad\n", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceFileName(c.local), c.device) << c.local.toStdString();
}

// Zip archives made by Python's own zipfile, and its verdict on each.
class JarFixtures : public ::testing::Test {
protected:
    // Python's zipfile writes six fixtures into dir_: a valid archive, a copy cut to half its
    // size, a copy with one byte XOR-flipped 200 bytes past the class entry's name, one without a
    // manifest, junk bytes, and one with a lower-case manifest path. Python then prints each name
    // with its own verdict. The varied body keeps the deflated data long enough for the flip to
    // land inside it.
    void SetUp() override {
        const char* script = R"(
import sys, zipfile, os
folder = sys.argv[1]
def make(name, entries):
    path = os.path.join(folder, name)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(entry, data)
    return path
body = bytes((i * 7919) % 251 for i in range(20000))
good = make("valid.jar", [("META-INF/MANIFEST.MF", b"Manifest-Version: 1.0\n"), ("kw/Main.class", body)])
data = open(good, "rb").read()
open(os.path.join(folder, "truncated.jar"), "wb").write(data[: len(data) // 2])
flipped = bytearray(data)
at = data.index(b"kw/Main.class") + len(b"kw/Main.class") + 200
flipped[at] ^= 0x55
open(os.path.join(folder, "flipped.jar"), "wb").write(bytes(flipped))
make("nomanifest.jar", [("kw/Main.class", body)])
open(os.path.join(folder, "notzip.jar"), "wb").write(b"PK\x03\x04 this is no archive" * 40)
make("lowercase.jar", [("meta-inf/manifest.mf", b"Manifest-Version: 1.0\n"), ("kw/Main.class", body)])
for name in sorted(os.listdir(folder)):
    try:
        with zipfile.ZipFile(os.path.join(folder, name)) as z:
            ok = z.testzip() is None and "META-INF/MANIFEST.MF" in z.namelist()
    except Exception:
        ok = False
    print(name, int(ok))
)";
        // Each output line "name 0|1" becomes one verdict keyed by file name.
        const QString python = QString::fromUtf8(RunDebianPython(script, {dir_.path()}));
        for (const QString& line : python.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            verdicts_[line.section(QLatin1Char(' '), 0, 0)] = line.section(QLatin1Char(' '), 1, 1) == "1";
    }

    QTemporaryDir dir_;
    std::map<QString, bool> verdicts_;
};

// JarDefect must find no defect exactly where Python accepted the archive, so the truncated,
// flipped, manifest-less, junk and lower-case-manifest files must all be refused.
TEST_F(JarFixtures, AcceptedExactlyWherePythonFindsItWholeWithItsManifest) {
    ASSERT_EQ(verdicts_.size(), 6u);
    for (const auto& [name, accepted] : verdicts_) {
        SCOPED_TRACE(name.toStdString());
        const auto defect = JarDefect(ReadFile(dir_.filePath(name)));
        EXPECT_EQ(!defect.has_value(), accepted) << (defect ? defect->toStdString() : "");
    }
    // Without one accepted fixture, a checker that refuses everything would pass the loop above.
    EXPECT_TRUE(verdicts_.at("valid.jar")) << "the fixtures need one good archive";
}

const QByteArray kManifest = "Manifest-Version: 1.0\n";
constexpr qint64 kMiB = 1024 * 1024;

// Archives no zip tool makes, each refused before it can keep the program
// busy: a directory may point many entries at one short stream, or promise
// more than any package holds.
TEST(JarCheck, CraftedArchivesAreRefusedBeforeTheyAreUnpacked) {
    const QString tooLarge =
        QStringLiteral("записи распаковываются больше чем в 64 МБ, а настоящий пакет ВПО так велик не бывает");
    // Entries f000, f001, ... all pointing at one stream of size zero bytes.
    auto sharing = [](int entries, qint64 size) {
        // One local entry "f000" holds the deflated zeros. Every directory entry points at its
        // offset with the same sizes and CRC, so only the directory multiplies the data.
        TCraftedZip zip;
        zip.Whole(kJarManifest, kManifest);
        const QByteArray packed = Deflated({}, size);
        const uint32_t offset = zip.Local("f000", packed);
        for (int i = 0; i < entries; ++i)
            zip.Entry(QByteArray::number(i).rightJustified(3, '0').prepend('f'), offset, uint32_t(packed.size()),
                      uint32_t(size), Crc({}, size));
        return zip.Bytes();
    };
    auto zeros = [](qint64 declared, qint64 real) {
        // The directory declares `declared` unpacked bytes, while the stream really holds `real`
        // zero bytes with a matching CRC.
        TCraftedZip zip;
        zip.Whole(kJarManifest, kManifest);
        const QByteArray packed = Deflated({}, real);
        zip.Entry("zeros", zip.Local("zeros", packed), uint32_t(packed.size()), uint32_t(declared), Crc({}, real));
        return zip.Bytes();
    };
    const QByteArray body = QByteArray(20000, 'k');
    // Ten entries × 1 MiB stay under the limit, so the shared bytes are what is reported; 300 × 1
    // MiB are refused on size first. The limit cases show unpacking to exactly kMaxPackageBytes
    // including the manifest passes and one byte more does not. The 8 MiB of zeros has no zip
    // structure at all.
    struct Case {
        const char* name;
        QByteArray archive;
        std::optional<QString> defect;
    } cases[] = {
        {"a sound package", TCraftedZip().Whole(kJarManifest, kManifest).Whole("kw/Main.class", body).Bytes(), {}},
        {"ten entries sharing one stream of 1 MiB", sharing(10, kMiB),
         QStringLiteral("записи \"f000\" и \"f001\" занимают одни и те же байты архива")},
        {"300 entries sharing one stream of 1 MiB", sharing(300, kMiB), tooLarge},
        {"an entry holding the next one inside its data",
         [&] {
             TCraftedZip zip;
             zip.Whole(kJarManifest, kManifest);
             // The outer entry is stored. Its span is derived so that it ends exactly where the
             // inner entry's data ends: 30 is the fixed local-header size and 5 the length of both
             // names. The outer data therefore covers the whole inner entry.
             const uint32_t outer = zip.Local("outer", {}, TCraftedZip::kStored);
             const QByteArray inner = Deflated(body);
             const uint32_t innerAt = zip.Local("inner", inner);
             const uint32_t span = innerAt + 30 + 5 + uint32_t(inner.size()) - (outer + 30 + 5);
             zip.Entry("outer", outer, span, span, 0, TCraftedZip::kStored);
             zip.Entry("inner", innerAt, uint32_t(inner.size()), uint32_t(body.size()), Crc(body));
             return zip.Bytes();
         }(),
         QStringLiteral("записи \"outer\" и \"inner\" занимают одни и те же байты архива")},
        {"an entry running into the directory",
         [&] {
             TCraftedZip zip;
             zip.Whole(kJarManifest, kManifest);
             const QByteArray packed = Deflated(body);
             // The directory claims 40 more packed bytes than the stream has, so the entry reaches
             // past its data into the directory.
             zip.Entry("kw/Main.class", zip.Local("kw/Main.class", packed), uint32_t(packed.size() + 40),
                       uint32_t(body.size()), Crc(body));
             return zip.Bytes();
         }(),
         QStringLiteral("запись \"kw/Main.class\" заходит в оглавление архива")},
        {"a zip bomb: 100 KiB unpacking to 100 MiB", zeros(100 * kMiB, 100 * kMiB), tooLarge},
        {"a declared size of 4 GiB", zeros(0xFFFFFFF0, kMiB), tooLarge},
        {"entries unpacking to the limit exactly",
         zeros(kMaxPackageBytes - kManifest.size(), kMaxPackageBytes - kManifest.size()),
         {}},
        {"one byte more", zeros(kMaxPackageBytes - kManifest.size() + 1, kMaxPackageBytes - kManifest.size() + 1),
         tooLarge},
        {"8 MiB of zeros", QByteArray(8 * kMiB, '\0'), QStringLiteral("файл не является zip-архивом")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JarDefect(c.archive), c.defect);
    }
}

// The total reported is the unpacked size of all entries, 32 MiB of zeros plus the manifest, and
// the last report reaches that total.
TEST(JarCheck, ProgressCountsUnpackedBytesAndACancelStopsAfterOneBuffer) {
    TCraftedZip zip;
    zip.Whole(kJarManifest, kManifest);
    const QByteArray packed = Deflated({}, 32 * kMiB);
    zip.Entry("zeros", zip.Local("zeros", packed), uint32_t(packed.size()), uint32_t(32 * kMiB), Crc({}, 32 * kMiB));
    std::vector<std::pair<qint64, qint64>> reports;
    TCheckControl control;
    control.Progress = [&](qint64 done, qint64 total) { reports.emplace_back(done, total); };
    EXPECT_EQ(JarDefect(zip.Bytes(), control), std::nullopt);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(32 * kMiB + kManifest.size(), 32 * kMiB + kManifest.size()));

    reports.clear();
    // Cancelled turns true once any report exists. The check therefore stops after its first
    // buffer with exactly one report and the "interrupted" defect.
    control.Cancelled = [&] { return !reports.empty(); };
    EXPECT_EQ(JarDefect(zip.Bytes(), control), QStringLiteral("проверка прервана"));
    EXPECT_EQ(reports.size(), 1u);
}

class PackageFiles : public JarFixtures {
protected:
    // KW.jad beside a copy of the valid archive, the JAD naming its size plus extra.
    QString WritePackage(const QString& jadName, const QString& jarName, qint64 sizeDelta = 0) {
        // Reuses the valid fixture, so the package has a JAR Python accepts. The JAD names its
        // size plus sizeDelta.
        const QByteArray jar = ReadFile(dir_.filePath("valid.jar"));
        WriteFile(folder_.filePath(jarName), jar);
        const QString jad = folder_.filePath(jadName);
        WriteFile(jad, Jad(QByteArray::number(jar.size() + sizeDelta), "20240305140709"));
        return jad;
    }
    QTemporaryDir folder_;
};

TEST_F(PackageFiles, APackageIsReadWholeWithItsDeviceNames) {
    // A lower-case JAD name beside an upper-case JAR shows the JAR is found regardless of case.
    // The device names are upper case with .upd, while ShownName keeps the on-disk name.
    const QString jad = WritePackage("kw.jad", "KW.JAR");
    const TPackageChoice choice = LoadUserwarePackage(jad);
    ASSERT_TRUE(choice.Package) << choice.Error.toStdString();
    EXPECT_EQ(choice.Package->Jad.DeviceName, "KW.JAD.upd");
    EXPECT_EQ(choice.Package->Jar.DeviceName, "KW.JAR.upd") << "the JAR is found in any case";
    EXPECT_EQ(choice.Package->Jar.ShownName, "KW.JAR");
    EXPECT_EQ(choice.Package->Jar.Data, ReadFile(dir_.filePath("valid.jar")));
    EXPECT_EQ(choice.Package->Jad.Data, ReadFile(jad));
    EXPECT_EQ(choice.Package->Version, "3.2.1R2");
}

TEST_F(PackageFiles, EveryRefusalSaysWhy) {
    const QString mismatch = QStringLiteral("Файл JAR не обнаружен или не соответствует файлу JAD.");
    struct Case {
        const char* name;
        // Each case builds its files when called, after the folder has been emptied, so nothing
        // from an earlier case can satisfy a later one.
        std::function<QString()> make;
        QString error;
    } cases[] = {
        {"a JAR one byte longer than the JAD says", [&] { return WritePackage("KW.jad", "KW.jar", -1); }, mismatch},
        {"no JAR",
         [&] {
             const QString jad = WritePackage("KW.jad", "KW.jar");
             QFile::remove(folder_.filePath("KW.jar"));
             return jad;
         },
         mismatch},
        {"no JAD", [&] { return folder_.filePath("none.jad"); }, QStringLiteral("Файл JAD не существует.")},
        {"an empty JAD",
         [&] {
             WriteFile(folder_.filePath("KW.jad"), {});
             return folder_.filePath("KW.jad");
         },
         QStringLiteral("Файл JAD не содержит данных.")},
        {"a damaged JAR",
         [&] {
             const QByteArray jar = ReadFile(dir_.filePath("flipped.jar"));
             WriteFile(folder_.filePath("KW.jar"), jar);
             WriteFile(folder_.filePath("KW.jad"), Jad(QByteArray::number(jar.size()), "20240305140709"));
             return folder_.filePath("KW.jad");
         },
         QStringLiteral("Файл JAR \"KW.jar\" не принят: запись \"kw/Main.class\" повреждена.")},
        {"a JAR of 1 GiB of zeros",
         [&] {
             QFile jar(folder_.filePath("KW.jar"));
             // resize makes a sparse 1 GiB file, and the JAD names the same size, so only the size
             // limit can refuse it.
             EXPECT_TRUE(jar.open(QIODevice::WriteOnly) && jar.resize(1024 * kMiB));  // sparse: no disk used
             WriteFile(folder_.filePath("KW.jad"), Jad("1073741824", "20240305140709"));
             return folder_.filePath("KW.jad");
         },
         QStringLiteral("Файл JAR \"KW.jar\" больше 64 МБ, а настоящий пакет ВПО так велик не бывает.")},
        {"an unsafe name", [&] { return WritePackage("-KW.jad", "-KW.jar"); },
         QStringLiteral("Имя файла \"-KW.jad\" не годится для устройства: допустимы латинские буквы, цифры, точка, "
                        "подчёркивание и дефис, в начале — буква или цифра.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties folder_ before each case so files from the previous case cannot be found.
        for (const QString& name : QDir(folder_.path()).entryList(QDir::Files))
            QFile::remove(folder_.filePath(name));
        const TPackageChoice choice = LoadUserwarePackage(c.make());
        EXPECT_FALSE(choice.Package);
        EXPECT_EQ(choice.Error, c.error);
    }
}

// The descriptor the operator chose is something else than a file: refused
// at once with its name (a FIFO once held the check for ever, so each try
// runs in a child with a time limit).
TEST_F(PackageFiles, ADescriptorThatIsNoRegularFileIsRefusedByName) {
    // Each non-regular kind is made at KW.jad, and the load runs in a child process under a time
    // limit. Ended shows the child finished in time, and its single output line is the error text.
    for (const TNonRegularFileCase& c : kNonRegularFiles) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString jad = folder.filePath("KW.jad");
        ASSERT_TRUE(MakeNonRegularFile(jad, c.kind));
        const TChildRun run =
            RunInChild([&] { return QStringList{LoadUserwarePackage(jad).Error}; }, {std::nullopt, 20000});
        ASSERT_TRUE(run.Ended) << run.Failure.toStdString();
        ASSERT_EQ(run.Lines.size(), 1);
        EXPECT_TRUE(run.Lines[0].startsWith(QStringLiteral("Файл JAD \"KW.jad\" не принят: это не обычный файл")))
            << run.Lines[0].toStdString();
    }
}

// TPackageCheck runs its loader on another thread and refuses a second Start while one is running.
// Progress and Finished come back as signals, and Cancel ends the check with the cancelled flag
// set.
TEST(PackageCheck, RunsOnAWorkerAndEndsOnCancelOrWhenDestroyed) {
    // An application instance exists before any signal has to come back from the worker thread.
    EnsureApplication();
    TEndlessLoader endless;
    TPackageCheck check(endless.Loader());
    int progress = 0;
    std::vector<bool> finished;
    QObject::connect(&check, &TPackageCheck::Progress, [&] { ++progress; });
    QObject::connect(&check, &TPackageCheck::Finished,
                     [&](const TPackageChoice&, bool cancelled) { finished.push_back(cancelled); });
    ASSERT_TRUE(check.Start("KW.jad"));
    EXPECT_FALSE(check.Start("KW.jad")) << "one check at a time";
    ASSERT_TRUE(WaitUntil([&] { return progress > 0; })) << "progress comes back while the check runs";
    // The loader recorded its own thread, which is not the test's thread.
    EXPECT_NE(endless.thread.load(), QThread::currentThread());
    check.Cancel();
    ASSERT_TRUE(WaitUntil([&] { return !finished.empty(); })) << "the cancel ended the check";
    EXPECT_TRUE(endless.sawCancel);
    EXPECT_FALSE(check.Running());
    EXPECT_EQ(finished, std::vector<bool>{true}) << "marked cancelled";

    // Destroyed in the middle of a check: the worker is stopped, not left running.
    TEndlessLoader abandoned;
    auto running = std::make_unique<TPackageCheck>(abandoned.Loader());
    running->Start("KW.jad");
    ASSERT_TRUE(WaitUntil([&] { return abandoned.thread.load() != nullptr; }));
    // sawCancel is checked right after reset with no wait, so destroying the check must itself
    // cancel the loader before the destructor returns.
    running.reset();
    EXPECT_TRUE(abandoned.sawCancel);

    // The real loader's answer arrives on this thread, uncancelled.
    TPackageCheck real;
    TPackageChoice choice;
    bool cancelled = true;
    QThread* deliveredOn = nullptr;
    QObject::connect(&real, &TPackageCheck::Finished, [&](const TPackageChoice& c, bool wasCancelled) {
        choice = c;
        cancelled = wasCancelled;
        deliveredOn = QThread::currentThread();
    });
    real.Start(QStringLiteral("/nonexistent/KW.jad"));
    ASSERT_TRUE(WaitUntil([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(choice.Error, QStringLiteral("Файл JAD не существует."));
}

// DecodeUserwareInfo takes four id-tagged values in fixed order: three strings with ids 0x21 to
// 0x23, then an eight-byte time with id 0x24. A wrong order, a missing value or a cut value fails
// the whole decode.
TEST(UserwareInfo, TheFourValuesInOrder) {
    auto text = [](uint8_t id, const QString& value) {
        TWireWriter writer;
        writer.AddByte(id);
        writer.AddString(value);
        return writer.Bytes();
    };
    const TBytes model = text(0x21, "TC65i"), firmware = text(0x22, "REVISION 02.000"), version = text(0x23, "3.7.2");
    const TBytes built = Concat({{0x24}, BigEndian(1767225600000, 8)});
    struct Case {
        const char* name;
        TBytes payload;
        bool decodes;
    } cases[] = {
        {"in order", Concat({model, firmware, version, built}), true},
        {"misordered", Concat({firmware, model, version, built}), false},
        {"the build time missing", Concat({model, firmware, version}), false},
        {"the build time cut", Concat({model, firmware, version, TBytes(built.begin(), built.end() - 1)}), false},
        {"a text cut", Concat({model, TBytes(firmware.begin(), firmware.end() - 3)}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = DecodeUserwareInfo(TWireReader(c.payload));
        ASSERT_EQ(info.has_value(), c.decodes);
        if (info) {
            EXPECT_EQ(info->Model, "TC65i");
            EXPECT_EQ(info->Revision, 2.0);
            EXPECT_EQ(info->Version, "3.7.2");
            EXPECT_EQ(DateTimeToText(info->BuildTime), "01.01.2026 00:00:00");
        }
    }
    // FirmwareRevision takes the number after the word REVISION only when nothing but blanks
    // follows it. A missing number, letters or trailing words all give 0.
    struct Revision {
        QString firmware;
        double revision;
    } revisions[] = {{"REVISION 02.000", 2.0}, {"X REVISION 1.5 ", 1.5}, {"REVISION ", 0},
                     {"REVISION abc", 0},      {"no word", 0},           {"REVISION 2.0 build 7", 0}};
    for (const auto& r : revisions)
        EXPECT_EQ(FirmwareRevision(r.firmware), r.revision) << r.firmware.toStdString();
}

TEST(UserwarePlan, ModulePlatformsBlockSizesAndFraming) {
    struct Platform {
        QString model;
        QString firmware;
        QString package;
        bool accepted;
    } platforms[] = {
        {"TC65i", "REVISION 02.000", "3.2.1R2", true},
        {"TC65i", "REVISION 01.000", "3.2.1R2", false},
        {"EGS5", "", "3.2.1", false},
        {"EGS5", "", "3.2.1EGS5", true},
        {"TC65i-X", "", "3.2.1ABC2", true},
        {"TC65", "REVISION 03.000", "3.2.1", true},
        {"TC65i", "REVISION 01.000", "3.2.1", true},
    };
    // A package is accepted when the controller and the package agree on being on the new
    // platform. For example, a revision 2 controller takes a version with an R2 suffix, and a
    // revision 1 controller refuses it.
    for (const auto& p : platforms) {
        TControllerUserware controller;
        controller.Model = p.model;
        controller.Revision = FirmwareRevision(p.firmware);
        EXPECT_EQ(ControllerOnNewPlatform(controller) == PackageOnNewPlatform(p.package), p.accepted)
            << p.model.toStdString() << " " << p.package.toStdString();
    }
    struct Plan {
        QString version;
        int blockSize;
        bool framing;
    } plans[] = {{"3.7.2", 200, true},
                 {"3.1.9", 4096, false},
                 {"3.1.10", 4096, true},
                 {"3.10.1", 4096, true},
                 {"2.0.5", 4096, false}};
    // Version parts compare as numbers: 3.1.10 is framed while 3.1.9 is not, and only 3.7.2 here
    // gets 200-byte blocks.
    for (const auto& p : plans) {
        const TBlockPlan plan = PlanUpload(p.version);
        EXPECT_EQ(plan.BlockSize, p.blockSize) << p.version.toStdString();
        EXPECT_EQ(plan.Framing, p.framing) << p.version.toStdString();
    }
    struct Blocks {
        qint64 size;
        std::vector<std::tuple<qint64, uint32_t, bool>> blocks;
    } splits[] = {{4096, {{0, 4096, false}}}, {4097, {{0, 4096, false}, {4096, 1, true}}}, {0, {}}};
    // 4097 bytes split into a 4096-byte block and a 1-byte block with Append set. Zero bytes give
    // no blocks at all.
    for (const auto& s : splits) {
        std::vector<std::tuple<qint64, uint32_t, bool>> blocks;
        for (const TFileBlock& block : FileBlocks(s.size, 4096))
            blocks.emplace_back(block.Offset, block.Count, block.Append);
        EXPECT_EQ(blocks, s.blocks) << s.size;
    }
}

// The upload against a scripted controller that stores the blocks.
class Upload : public ::testing::Test {
protected:
    Upload() {
        link_.settings.DataTimeout = 3000;
        link_.settings.DataAttempts = 4;
        // Records the data timeout in effect at each request, so the tests see it raised during
        // blocks and restored afterwards.
        link_.duringRequest = [this] { timeoutsSeen_.push_back(link_.settings.DataTimeout); };
        link_.answer = [this](const TBytes& request) -> std::optional<TBytes> {
            // Only file-block requests, kind 2, are answered. blocks_ counts them so that
            // refuseBlock_ can pick which one gets refusal_.
            if (request[0] != 2)
                return std::nullopt;  // the framing and start commands get no answer
            if (++blocks_ == refuseBlock_)
                return refusal_;
            return Answer(2, 0);
        };
        // A 4097-byte JAD and a 300-byte JAR. Controller version 3.10.1 plans 4096-byte framed
        // blocks, so the JAD takes two blocks and the JAR one.
        package_.Jad = {"KW.jad", "KW.JAD", "KW.JAD.upd", QByteArray(4097, 'd')};
        package_.Jar = {"KW.jar", "KW.JAR", "KW.JAR.upd", QByteArray(300, 'j')};
        package_.Version = "3.2.1R2";
        package_.BuildTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
        controller_ = {"TC65i", 2.0, "3.10.1", QDateTimeToDateTime(QDateTime(QDate(2023, 1, 1), QTime(), Qt::UTC))};
    }

    bool Run() {
        // 120000 is the timeout the upload sets for file blocks, as the recorded timeouts show.
        TUserwareUpload upload(link_, boxes_, link_.settings, link_.selected, 120000);
        return upload.Run(package_, controller_, [this](const QString& name, qint64 position, qint64 total) {
            progress_ << QStringLiteral("%1 %2/%3").arg(name).arg(position).arg(total);
        });
    }
    // "kind/code" of every request, and for file blocks the name, count and append flag.
    QStringList Requests() const {
        QStringList out;
        for (const TBytes& request : link_.requests) {
            QString line = QStringLiteral("%1/%2").arg(request[0]).arg(request[1]);
            if (request[0] == 2) {
                // The block payload starts after the first six request bytes: the name string,
                // then the byte count, then the append flag.
                TWireReader payload(request, 6);
                const QString name = payload.ReadString();
                const uint32_t count = payload.ReadDWord();
                line += QStringLiteral(" %1 %2 %3").arg(name).arg(count).arg(payload.ReadBoolean());
            }
            out << line;
        }
        return out;
    }

    TFakeLink link_;
    TScriptedMessageBoxes boxes_;
    TUserwarePackage package_;
    TControllerUserware controller_;
    int blocks_ = 0;
    int refuseBlock_ = -1;
    std::optional<TBytes> refusal_;
    std::vector<double> timeoutsSeen_;
    QStringList progress_;
};

TEST_F(Upload, BothFilesGoBlockByBlockInOneAttemptEachInsideTheFraming) {
    // Trace: 3/13 opens the framing. Then come the JAD as 4096 bytes plus 1 appended, the JAR as
    // 300 bytes, and 3/14 to close the framing. After the operator says Yes, 3/7 starts the
    // update. Blocks go with attempts -1 and the long timeout, commands with the stored 4 and
    // 3000, and both settings are restored.
    boxes_.Answer(TMessageAnswer::Yes);
    EXPECT_TRUE(Run());
    EXPECT_EQ(Requests(), QStringList({"3/13", "2/0 KW.JAD.upd 4096 0", "2/0 KW.JAD.upd 1 1", "2/0 KW.JAR.upd 300 0",
                                       "3/14", "3/7"}));
    EXPECT_EQ(link_.attemptsSeen, std::vector<int>({4, -1, -1, -1, 4, 4}));
    EXPECT_EQ(timeoutsSeen_, std::vector<double>({3000, 120000, 120000, 120000, 3000, 3000}));
    EXPECT_EQ(link_.settings.DataTimeout, 3000);
    EXPECT_EQ(link_.settings.DataAttempts, 4);
    // Progress is reported once before each file and after each block.
    EXPECT_EQ(progress_,
              QStringList({"KW.JAD 0/4097", "KW.JAD 4096/4097", "KW.JAD 4097/4097", "KW.JAR 0/300", "KW.JAR 300/300"}));
    EXPECT_EQ(boxes_.Lines(),
              QStringList{QStringLiteral("ask: Файлы обновления переданы устройству.\rЗапустить процедуру "
                                         "обновления (устройство будет доступно через минуту после перезапуска)?")});
    // The first block's last 4096 bytes are the JAD data itself.
    const TBytes& first = link_.requests[1];
    EXPECT_EQ(TBytes(first.end() - 4096, first.end()), TBytes(4096, 'd'));
}

TEST_F(Upload, NoStartWhenTheOperatorSaysNo) {
    // Version 3.7.2 means 200-byte blocks: 4097 bytes take 21 blocks (20 full, then 97 bytes) and
    // 300 bytes take 2. With no Yes scripted, the upload ends after 3/14 and sends no start.
    controller_.Version = "3.7.2";
    EXPECT_TRUE(Run());
    EXPECT_EQ(Requests().filter("2/0").size(), 23) << "21 + 2 blocks of 200 bytes";
    EXPECT_EQ(Requests().back(), "3/14");
}

TEST_F(Upload, AFailedBlockEndsTheUploadNamingItAndSendsNothingMore) {
    struct Case {
        const char* name;
        std::optional<TBytes> answer;
        QString message;
    } cases[] = {
        {"a refusal", ErrorAnswer(0, 3),
         QStringLiteral("Ошибка передачи файла.\nФайл KW.JAD.upd, блок 2 из 2, байты 4096–4096.\n"
                        "Неверный формат запроса (некорректные данные).")},
        {"no answer", std::nullopt,
         QStringLiteral("Ошибка передачи файла.\nФайл KW.JAD.upd, блок 2 из 2, байты 4096–4096.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link_.requests.clear();
        boxes_.Clear();
        blocks_ = 0;
        // The second block is the JAD's last byte, hence bytes 4096–4096. Nothing follows it, not
        // even 3/14, and the error adds the answer's text only when there was an answer.
        refuseBlock_ = 2;
        refusal_ = c.answer;
        EXPECT_FALSE(Run());
        EXPECT_EQ(Requests(), QStringList({"3/13", "2/0 KW.JAD.upd 4096 0", "2/0 KW.JAD.upd 1 1"}));
        EXPECT_EQ(boxes_.Lines(), QStringList{QStringLiteral("error: ") + c.message});
        EXPECT_EQ(link_.settings.DataTimeout, 3000);
        EXPECT_EQ(link_.settings.DataAttempts, 4);
    }
}

// Checks made before sending: a model on another platform is an error. A controller build that is
// later asks whether to continue, and No sends nothing. A difference under one second counts as
// identical, since 0.4/86400 is 0.4 s in a day-based time.
TEST_F(Upload, ChecksBeforeAnyByteIsSent) {
    const TDateTime built = QDateTimeToDateTime(package_.BuildTime);
    struct Case {
        const char* name;
        QString model;
        TDateTime controllerBuilt;
        std::optional<TMessageAnswer> answer;
        QStringList shown;
        bool sends;
    } cases[] = {
        {"another platform",
         "TC65",
         0,
         {},
         {QStringLiteral("error: Загружаемое ПО не предназначено для данной модели устройства.")},
         false},
        {"newer userware, No",
         "TC65i",
         built + 1,
         TMessageAnswer::No,
         {QStringLiteral("ask: Встроенное ПО устройства новее загружаемого. Продолжить?")},
         false},
        {"newer userware, Yes",
         "TC65i",
         built + 1,
         TMessageAnswer::Yes,
         {QStringLiteral("ask: Встроенное ПО устройства новее загружаемого. Продолжить?")},
         true},
        {"the same second",
         "TC65i",
         built + 0.4 / 86400,
         TMessageAnswer::No,
         {QStringLiteral("ask: Встроенное ПО устройства идентично загружаемому. Продолжить?")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link_.requests.clear();
        boxes_.Clear();
        controller_.Model = c.model;
        controller_.BuildTime = c.controllerBuilt;
        if (c.answer)
            boxes_.Answer(*c.answer);
        Run();
        // Only the first box is compared; boxes shown later during a Yes upload are not part of
        // these cases.
        EXPECT_EQ(boxes_.Lines().mid(0, 1), c.shown);
        EXPECT_EQ(!link_.requests.empty(), c.sends);
    }
}

TEST(UpdateLogic, ChoosingAndUploadingAsTheWindowDoes) {
    TFakeLink link;
    TScriptedMessageBoxes boxes;
    TControllerUserware controller{"TC65i", 2.0, "3.10.1", 0};
    TUserwareUpdateLogic logic(link, boxes, link.settings, link.selected, controller);
    // With no package, Upload shows one error and sends nothing, and Take of a failed choice shows
    // its error and keeps no package.
    EXPECT_EQ(logic.NewVersion(), QStringLiteral("неизвестно"));
    logic.Upload([](const QString&, qint64, qint64) {});
    EXPECT_EQ(boxes.Lines(), QStringList{QStringLiteral("error: Не выбран загружаемый файл.")});
    EXPECT_TRUE(link.requests.empty());

    boxes.Clear();
    EXPECT_FALSE(logic.Take(LoadUserwarePackage(QStringLiteral("/nonexistent/KW.jad"))));
    EXPECT_EQ(boxes.Lines(), QStringList{QStringLiteral("error: Файл JAD не существует.")});
    EXPECT_FALSE(logic.Package());

    // A second "Запись" while a block waits does nothing.
    link.answer = [](const TBytes& request) { return std::optional<TBytes>(Answer(request[0], request[1])); };
    QTemporaryDir dir;
    // The archive comes through stdout as hex text, so its bytes arrive intact and can be written
    // as the JAR.
    const QByteArray jar =
        QByteArray::fromHex(RunDebianPython("import io, sys, zipfile\nb = io.BytesIO()\n"
                                            "zipfile.ZipFile(b, 'w').writestr('META-INF/MANIFEST.MF', 'M: 1\\n')\n"
                                            "sys.stdout.write(b.getvalue().hex())",
                                            {}));
    WriteFile(dir.filePath("KW.jar"), jar);
    WriteFile(dir.filePath("KW.jad"), Jad(QByteArray::number(jar.size()), "20240305140709"));
    ASSERT_TRUE(logic.Take(LoadUserwarePackage(dir.filePath("KW.jad"))));
    EXPECT_EQ(logic.NewVersion(), "3.2.1R2");
    EXPECT_EQ(logic.NewDate(), "05.03.2024 14:07:09");
    int nested = 0;
    // While a block is waiting, a nested Upload must neither send requests nor call its progress
    // callback.
    link.duringRequest = [&] {
        EXPECT_TRUE(logic.Uploading());
        const size_t before = link.requests.size();
        logic.Upload([&](const QString&, qint64, qint64) { ++nested; });
        EXPECT_EQ(link.requests.size(), before);
    };
    boxes.Clear();
    logic.Upload([](const QString&, qint64, qint64) {});
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(logic.Uploading());
}

}  // namespace
