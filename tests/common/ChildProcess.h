// Runs some of a test in a forked child process and brings back the lines
// it reports, for what a test must not do to itself: write under a file-size
// limit, or run code that might block for ever.
//
// With a file-size limit the child ignores SIGXFSZ and lowers RLIMIT_FSIZE,
// so every write past the limit fails with EFBIG, as on a full disk, without
// root and without touching the disk the other tests use. A child that has
// not ended within its time is killed: a test that would hang fails instead.
// The child ends with _exit, so nothing of the test's own (temporary
// folders, the application object) is torn down twice.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

struct TChildLimits {
    std::optional<rlim_t> FileSizeBytes;  // nothing: no limit of its own
    int TimeoutMs = 30000;
};

struct TChildRun {
    bool Ended = false;  // ended by itself within its time, with status 0
    QString Failure;     // why not, for the test's message
    QStringList Lines;   // what the body returned
};

namespace child_process_detail {

inline bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = write(fd, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += count;
    }
    return true;
}

[[noreturn]] inline void RunChild(const std::function<QStringList()>& body, const TChildLimits& limits, int fd) {
    if (limits.FileSizeBytes) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = *limits.FileSizeBytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(3);
    }
    QStringList lines;
    try {
        lines = body();
    } catch (...) {
        _exit(4);
    }
    QByteArray report;
    QDataStream stream(&report, QIODevice::WriteOnly);
    stream << lines;
    // A pipe is no file: the limit does not reach it.
    _exit(WriteAll(fd, report) ? 0 : 5);
}

}  // namespace child_process_detail

inline TChildRun RunInChild(const std::function<QStringList()>& body, const TChildLimits& limits = {}) {
    TChildRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        run.Failure = QStringLiteral("no pipe");
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        child_process_detail::RunChild(body, limits, fds[1]);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        run.Failure = QStringLiteral("no child");
        return run;
    }
    QByteArray report;
    const QDeadlineTimer deadline(limits.TimeoutMs);
    bool closed = false;
    while (!closed && !deadline.hasExpired()) {
        pollfd wait{fds[0], POLLIN, 0};
        if (poll(&wait, 1, int(std::max<qint64>(deadline.remainingTime(), 0))) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = read(fds[0], buffer, sizeof buffer);
        if (count > 0)
            report.append(buffer, count);
        else if (count == 0 || errno != EINTR)
            closed = true;
    }
    close(fds[0]);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired())
        poll(nullptr, 0, 10);
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        run.Failure = QStringLiteral("the child did not end within %1 ms").arg(limits.TimeoutMs);
        return run;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.Failure = QStringLiteral("the child ended with status %1").arg(status);
        return run;
    }
    QDataStream stream(report);
    stream >> run.Lines;
    run.Ended = true;
    return run;
}
