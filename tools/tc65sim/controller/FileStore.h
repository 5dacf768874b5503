// The simulated controller's file store: file blocks create, replace or
// extend files, kept in memory or written through to a folder (the
// simulator's --file-store) so a test can compare what arrived with what
// was sent. Names are limited to what a flash file system takes safely; a
// name that could leave the folder never reaches it.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class TSimFileStore {
public:
    // An empty folder keeps the files in memory.
    explicit TSimFileStore(QString folder = {}) : folder_(std::move(folder)) {}

    // Appends the block, or with append false makes the file anew. The
    // file's new size; nothing when the name is not allowed, the file to
    // extend does not exist, or the folder refuses the write.
    std::optional<int64_t> Write(const QString& name, bool append, const std::vector<uint8_t>& data);

    // A name of A-Z, a-z, 0-9, ".", "_" and "-" that does not begin with ".".
    static bool NameAllowed(const QString& name);

    // The files kept in memory (none when writing through to a folder).
    const std::map<QString, std::vector<uint8_t>>& Files() const { return files_; }

private:
    std::optional<int64_t> WriteThrough(const QString& name, bool append, const std::vector<uint8_t>& data);

    QString folder_;
    std::map<QString, std::vector<uint8_t>> files_;
};
