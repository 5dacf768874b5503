/*
 * Open starts the clock whatever the path, and it opens and truncates a file only for a non-empty
 * path. Write appends one compact JSON object per line and exits the simulator when a line fails.
 */
#include "SimLog.h"

#include "SimFailure.h"

#include <QJsonDocument>

bool TSimLog::Open(const QString& path, QString& error) {
    started_.start();
    if (path.isEmpty())
        return true;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error = file_.errorString();
        return false;
    }
    return true;
}

void TSimLog::Write(const QString& event, QJsonObject fields) {
    if (!file_.isOpen())
        return;
    // "ms" and "ev" are inserted last, so they replace any caller fields that share those names.
    fields.insert("ms", static_cast<qint64>(started_.elapsed()));
    fields.insert("ev", event);
    const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
    if (file_.write(line) != line.size() || !file_.flush())
        FailSimulator(QStringLiteral("log %1: %2").arg(file_.fileName(), file_.errorString()));
}
