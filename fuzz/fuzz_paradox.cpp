// Paradox table reader: the input is either a whole table file, or (first
// byte odd) a list of byte patches applied to a small valid table, which
// reaches the row reading behind the header check far more often. A table
// that reads gets (second bit of the first byte set) a row added to and rows
// deleted from a copy of it: each rewrite either refuses or leaves a table
// that reads back with one row more (fewer).
#include "ParadoxTable.h"

#include "ScratchFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct TScratch {
    QTemporaryDir dir;
    QString table = dir.filePath(QStringLiteral("fuzz.db"));
    QString copy = dir.filePath(QStringLiteral("copy.db"));
    QByteArray valid;

    TScratch() {
        const TParadoxFields fields = {{QStringLiteral("Id"), pftLong, 4},
                                       {QStringLiteral("Name"), pftAlpha, 20},
                                       {QStringLiteral("Kind"), pftShort, 2},
                                       {QStringLiteral("Label"), pftLogical, 1},
                                       {QStringLiteral("Weight"), pftNumber, 8}};
        std::vector<std::vector<TParadoxValue>> rows;
        for (int64_t i = 0; i < 40; ++i)
            rows.push_back({i, QStringLiteral("Станция %1").arg(i), i % 12, i % 2 == 0, 1.5 * double(i)});
        TParadoxTable::Create(table, fields, rows);
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        valid = file.readAll();
    }
};

QByteArray Patched(const QByteArray& valid, const uint8_t* data, size_t size) {
    QByteArray bytes = valid;
    for (size_t i = 0; i + 2 < size; i += 3) {
        size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % static_cast<size_t>(bytes.size());
        bytes[static_cast<qsizetype>(at)] = static_cast<char>(data[i + 2]);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TScratch scratch;
    if (size == 0)
        return 0;
    QByteArray bytes = (data[0] & 1)
                           ? Patched(scratch.valid, data + 1, size - 1)
                           : QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    // A table other than the input would be checked on something else.
    if (!WriteScratchFile(scratch.table, bytes))
        std::abort();
    size_t rows = 0;
    try {
        auto table = TParadoxTable::Open(scratch.table);
        for (const auto& record : table.Records())
            for (const auto& field : record.Fields())
                (void)record.Text(field.Name);
        rows = table.Records().size();
    } catch (const EParadoxError&) {
        return 0;
    }
    if (!(data[0] & 2))
        return 0;
    QFile::remove(scratch.copy);
    if (!QFile::copy(scratch.table, scratch.copy))
        std::abort();
    const auto readsBack = [&](size_t expected) {
        if (TParadoxTable::Open(scratch.copy).Records().size() != expected)
            std::abort();
    };
    try {
        TParadoxTable::AddRow(scratch.copy, [&](TParadoxRecord& row) {
            const auto& field = row.Fields().at(data[size - 1] % row.Fields().size());
            if (field.Type == pftAlpha)
                row.Set(field.Name, QStringLiteral("Новая"));
        });
        readsBack(rows + 1);
        ++rows;
    } catch (const EParadoxError&) {
    }
    try {
        const int64_t doomed = data[size - 1] % 7;
        const int deleted = TParadoxTable::DeleteRows(
            scratch.copy, [&](const TParadoxRecord& row) { return row.Values().at(0) == TParadoxValue(doomed); });
        readsBack(rows - static_cast<size_t>(deleted));
    } catch (const EParadoxError&) {
    }
    return 0;
}
