// Runs tc65sim as a child process for tests and benchmarks: writes its
// scenario, starts it, learns its address (TCP port or pseudo-terminal path)
// from its first line of output, reads its JSON-lines log and stops it.
// Header-only so that any test or benchmark can use it by including it.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <vector>

// One command line on a child's standard input; false when it did not all
// go out within five seconds.
[[nodiscard]] inline bool WriteCommandLine(QProcess& process, const QByteArray& command) {
    const QByteArray line = command + '\n';
    if (process.write(line) != line.size())
        return false;
    const QDeadlineTimer deadline(5000);
    while (process.bytesToWrite() > 0)
        if (!process.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    return true;
}

class TSimProcess {
public:
    using TEvents = std::vector<QJsonObject>;

    TSimProcess() = default;
    TSimProcess(const TSimProcess&) = delete;
    TSimProcess& operator=(const TSimProcess&) = delete;
    ~TSimProcess() { Stop(); }

    // The simulator's path: the environment's TC65SIM, else the given default.
    static QString Program(const QString& fallback = {}) {
        const QString path = qEnvironmentVariable("TC65SIM");
        return path.isEmpty() ? fallback : path;
    }

    // Starts the simulator with these arguments (say "--tcp", "0" or "--pty")
    // and the scenario; false with the reason when it does not come up.
    bool Start(const QString& program, QStringList args, const QByteArray& scenario, QString& error) {
        if (!dir_.isValid() || !WriteFile(dir_.filePath("scenario.json"), scenario)) {
            error = QStringLiteral("cannot write the scenario");
            return false;
        }
        args << "--scenario" << dir_.filePath("scenario.json") << "--log" << LogPath();
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(program, args);
        if (!process_.waitForStarted(10000)) {
            error = QStringLiteral("%1 did not start: %2").arg(program, process_.errorString());
            return false;
        }
        return ReadAddress(error);
    }

    // "PORT=<n>" gives the port, "PTY=<path>" the device path.
    const QString& Address() const { return address_; }
    quint16 Port() const { return static_cast<quint16>(address_.toUInt()); }
    QString LogPath() const { return dir_.filePath("log.jsonl"); }
    QString TempPath(const QString& name) const { return dir_.filePath(name); }

    // One command line on the simulator's standard input; false when it did
    // not all go out within the time.
    [[nodiscard]] bool Command(const QByteArray& command) { return WriteCommandLine(process_, command); }

    // The log so far; with ev given only the lines of that event.
    TEvents Log(const QString& ev = {}) const {
        QFile file(LogPath());
        TEvents events;
        if (!file.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (!event.isEmpty() && (ev.isEmpty() || event.value("ev").toString() == ev))
                events.push_back(event);
        }
        return events;
    }

    // Serves events until the log satisfies the condition or time is up.
    bool WaitForLog(const std::function<bool(const TEvents&)>& condition, int timeoutMs = 10000) const {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (condition(Log()))
                return true;
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
    }

    // Ends the simulator by ending its input; kills it when it will not go.
    void Stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    static bool WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
               file.flush();
    }

    bool ReadAddress(QString& error) {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (!process_.canReadLine() && !process_.waitForReadyRead(int(deadline.remainingTime())))
                break;
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                for (const char* key : {"PORT=", "PTY="}) {
                    if (line.startsWith(QLatin1String(key))) {
                        address_ = line.mid(int(qstrlen(key)));
                        return true;
                    }
                }
            }
        }
        error =
            QStringLiteral("no address from the simulator: %1").arg(QString::fromUtf8(process_.readAllStandardError()));
        return false;
    }

    QTemporaryDir dir_;
    QProcess process_;
    QString address_;
};
