// The scratch file a fuzz target hands to a reader that reads only files: it
// holds the input whole, or the run stops (abort), since a reader handed a
// file other than the input would be checked on something else.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdlib>

inline void WriteScratchFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        std::abort();
}
