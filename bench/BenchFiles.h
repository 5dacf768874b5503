// The files a benchmark sets up before it measures: each written whole and
// flushed, or the caller learns it was not, since a measurement over a file
// that did not go in would measure something else.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

[[nodiscard]] inline bool WriteBenchFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}
