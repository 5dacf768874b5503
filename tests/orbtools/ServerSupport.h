// The surroundings of the server-control tests: a folder of the test's own
// holding the registry store files, the run-time folder and the stand-in's
// record, and the stand-in (tools/orb-server-standin) started and read.
#pragma once

#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

inline constexpr char kComServerClass[] = "{5A3C7E10-2B4D-4F61-9C8E-7D1A2B3C4D5E}";

class ServerSupport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir().mkpath(Path("run")));
        ASSERT_TRUE(QFile::setPermissions(Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", Path("run").toUtf8());
        qputenv("DESK_MACHINE_REGISTRY", Path("machine.ini").toUtf8());
        qputenv("DESK_USER_REGISTRY", Path("user.ini").toUtf8());
        qputenv("ORB_STANDIN_RECORD", Path("record.jsonl").toUtf8());
        qputenv("ORB_STANDIN_LOCK", (Path("run") + QStringLiteral("/") + kComServerClass).toUtf8());
        qunsetenv("ORB_STANDIN_IGNORE_TERM");
        qunsetenv("ORB_STANDIN_PORT");
    }

    void TearDown() override {
        for (const QJsonObject& line : Records())
            if (line[QStringLiteral("event")] == QStringLiteral("start"))
                kill(line[QStringLiteral("pid")].toInt(), SIGKILL);
    }

    QString Path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

    // A link to the stand-in under the given name, its folder made.
    QString StandIn(const QString& folder, const QString& name) const {
        const QString link = folder + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(folder) && QFile::link(QStringLiteral(ORB_SERVER_STANDIN), link))
            << link.toStdString();
        return link;
    }

    std::vector<QJsonObject> Records() const {
        std::vector<QJsonObject> lines;
        for (const QByteArray& line : ReadFile(Path("record.jsonl")).split('\n'))
            if (!line.isEmpty())
                lines.push_back(QJsonDocument::fromJson(line).object());
        return lines;
    }

    // Waits (generously) until the record holds count lines.
    std::vector<QJsonObject> AwaitRecords(size_t count) const {
        QElapsedTimer timer;
        timer.start();
        while (Records().size() < count && timer.elapsed() < 10000)
            QThread::msleep(5);
        return Records();
    }

    template <typename F>
    static bool AwaitTrue(F condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 10000)
            QThread::msleep(5);
        return condition();
    }

    QTemporaryDir folder_;
};
