/*
 * Keeps file blocks either in a map or in a folder on disk. Write checks the name first, hands the
 * block to the folder when one is set, and otherwise replaces or extends the in-memory copy,
 * returning the file's size after the write.
 */
#include "FileStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

bool TSimFileStore::NameAllowed(const QString& name) {
    // The pattern is compiled once and anchored, so the whole name must match and a slash, a space
    // or a leading dot fails.
    static const QRegularExpression kName(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-][A-Za-z0-9._-]*")));
    return kName.match(name).hasMatch();
}

std::optional<int64_t> TSimFileStore::Write(const QString& name, bool append, const std::vector<uint8_t>& data) {
    if (!NameAllowed(name))
        return std::nullopt;
    if (!folder_.isEmpty())
        return WriteThrough(name, append, data);
    if (!append) {
        files_[name] = data;
        return int64_t(data.size());
    }
    const auto file = files_.find(name);
    if (file == files_.end())
        return std::nullopt;
    file->second.insert(file->second.end(), data.begin(), data.end());
    return int64_t(file->second.size());
}

std::optional<int64_t> TSimFileStore::WriteThrough(const QString& name, bool append, const std::vector<uint8_t>& data) {
    QFile file(QDir(folder_).filePath(name));
    // Appending never creates a file, the same as the in-memory path, which answers nothing for an
    // unknown name.
    if (append && !file.exists())
        return std::nullopt;
    if (!file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;
    const qint64 written = file.write(reinterpret_cast<const char*>(data.data()), qint64(data.size()));
    if (written != qint64(data.size()) || !file.flush())
        return std::nullopt;
    return file.size();
}
