// The simulator's log is what the end-to-end tests judge a run by: a line
// that does not go in must end the simulator with its reason, or a missing
// line would read as something that never happened.
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

namespace {

TEST(SimLog, ALineThatDoesNotGoInEndsTheSimulator) {
    struct TCase {
        const char* name;
        rlim_t fileSizeBytes;  // the disk is full past this many bytes of the log
        QByteArray command;    // a command line to log after the start, when not empty
    };
    const TCase cases[] = {
        {"the first line", 0, {}},
        {"a line after the start", 4096, QByteArray(5000, 'x')},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log.jsonl"));
        QProcess sim;
        // A write past the limit fails (EFBIG), as on a full disk; the signal
        // that would end the simulator instead stays ignored through exec.
        sim.setChildProcessModifier([limit = c.fileSizeBytes] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit size{};
            getrlimit(RLIMIT_FSIZE, &size);
            size.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &size);
        });
        sim.start(qEnvironmentVariable("TC65SIM"), {"--tcp", "0", "--log", log});
        ASSERT_TRUE(sim.waitForStarted(10000)) << sim.errorString().toStdString();
        if (!c.command.isEmpty()) {
            ASSERT_TRUE(sim.waitForReadyRead(10000)) << "the simulator tells its port first";
            const QByteArray line = c.command + '\n';
            ASSERT_EQ(sim.write(line), line.size());
            const QDeadlineTimer deadline(10000);
            while (sim.bytesToWrite() > 0)
                ASSERT_TRUE(sim.waitForBytesWritten(int(deadline.remainingTime())));
        }
        // The simulator's input stays open: only the failed line may end it.
        const bool ended = sim.waitForFinished(10000);
        if (!ended) {
            sim.kill();
            sim.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "the simulator ran on without its log";
        EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sim.exitCode(), 2);
        EXPECT_TRUE(sim.readAllStandardError().startsWith("tc65sim: log " + log.toUtf8() + ": "));
    }
}

}  // namespace
