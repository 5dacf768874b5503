// The simulator's JSON-lines log: one object per line, written and flushed
// at once, so a test can read what happened while the simulator still runs.
// Every line has "ms" (milliseconds since start) and "ev" (what happened).
// The tests judge a run by this log, so a line that does not go in (a full
// disk) ends the simulator as any fatal error does: a missing line must not
// read as something that never happened.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QString>

class TSimLog {
public:
    // An empty path logs nothing.
    bool Open(const QString& path, QString& error);
    void Write(const QString& event, QJsonObject fields = {});

private:
    QFile file_;
    QElapsedTimer started_;
};
