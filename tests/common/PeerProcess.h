// A test peer (tubelink-peer, pipe_peer.py) in its own process: its output
// lines are kept, JSON lines among them are its log; closing its input ends
// it. A .py program runs under /usr/bin/python3.
#pragma once

#include "SimProcess.h"
#include "TestApplication.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <vector>

class TPeerProcess {
public:
    TPeerProcess() = default;
    TPeerProcess(const TPeerProcess&) = delete;
    TPeerProcess& operator=(const TPeerProcess&) = delete;
    ~TPeerProcess() { Stop(); }

    // Starts the tubelink-peer program or, for a .py script, /usr/bin/python3
    // with it; asUser runs it as that user and group id (setpriv).
    void Start(const QString& program, const QStringList& args, const QProcessEnvironment& environment = {},
               int asUser = -1) {
        QString executable = program;
        QStringList arguments = args;
        if (program.endsWith(QStringLiteral(".py"))) {
            arguments.prepend(program);
            executable = QStringLiteral("/usr/bin/python3");
        }
        if (asUser >= 0) {
            arguments.prepend(executable);
            arguments = QStringList{QStringLiteral("--reuid=%1").arg(asUser), QStringLiteral("--regid=%1").arg(asUser),
                                    QStringLiteral("--clear-groups")} +
                        arguments;
            executable = QStringLiteral("setpriv");
        }
        if (!environment.isEmpty())
            process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(executable, arguments);
    }

    // Waits for a line that begins with one of the prefixes; returns it, or
    // an empty string when the peer ended or the time is up.
    QString WaitForLine(const QStringList& prefixes, int timeoutMs = 20000) {
        QString found;
        WaitUntil(
            [&] {
                ReadLines();
                for (const QString& line : lines_)
                    for (const QString& prefix : prefixes)
                        if (line.startsWith(prefix))
                            found = line;
                return !found.isEmpty() || process_.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }

    // The log events of the Python peer so far, of one kind when ev is given.
    std::vector<QJsonObject> Events(const QString& ev = {}) {
        ReadLines();
        std::vector<QJsonObject> events;
        for (const QString& line : lines_) {
            const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
            if (!event.isEmpty() && (ev.isEmpty() || event.value("ev").toString() == ev))
                events.push_back(event);
        }
        return events;
    }

    bool WaitForEvents(const QString& ev, size_t count, int timeoutMs = 20000) {
        return WaitUntil([&] { return Events(ev).size() >= count; }, timeoutMs);
    }

    const QStringList& Lines() {
        ReadLines();
        return lines_;
    }
    QString ErrorOutput() { return QString::fromUtf8(process_.readAllStandardError()); }

    // One command line on the peer's standard input; false when it did not
    // all go out within the time.
    [[nodiscard]] bool Command(const QByteArray& command) { return WriteCommandLine(process_, command); }

    // Ends the peer by ending its input, as a finished test does.
    void Stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        ReadLines();
    }

private:
    void ReadLines() {
        process_.waitForReadyRead(0);
        while (process_.canReadLine())
            lines_ << QString::fromUtf8(process_.readLine()).trimmed();
    }

    QProcess process_;
    QStringList lines_;
};
