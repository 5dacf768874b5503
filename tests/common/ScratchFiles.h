// The files a benchmark or a fuzz target sets up before it runs: each
// written whole and flushed, or the caller learns it was not, since a run
// over a file that did not go in would measure or check something else.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

[[nodiscard]] inline bool WriteScratchFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}
