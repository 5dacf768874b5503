#include "ParadoxHeader.h"

#include "ParadoxError.h"
#include "WholeFile.h"

#include <cstdint>
#include <set>

namespace {

constexpr int kBlockHeaderSize = 6;

uint16_t Word(const QByteArray& b, qsizetype at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

int16_t SignedWord(const QByteArray& b, qsizetype at) { return static_cast<int16_t>(Word(b, at)); }

uint32_t Long(const QByteArray& b, qsizetype at) { return Word(b, at) | static_cast<uint32_t>(Word(b, at + 2)) << 16; }

// Bytes a field takes in a record, or 0 for a kind of field we do not know.
int FieldBytes(uint8_t type, uint8_t size) {
    switch (type) {
    case 0x01:
    case 0x18:  // alpha, bytes
        return size;
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:  // blobs end in a 10-byte reference
        return size >= 10 ? size : 0;
    case 0x02:
    case 0x04:
    case 0x14:
    case 0x16:  // date, long, time, autoinc
        return size == 4 ? 4 : 0;
    case 0x03:  // short
        return size == 2 ? 2 : 0;
    case 0x05:
    case 0x06:
    case 0x15:  // currency, number, timestamp
        return size == 8 ? 8 : 0;
    case 0x09:  // logical
        return size == 1 ? 1 : 0;
    case 0x17:  // BCD: the size byte is the number of decimals
        return size <= 32 ? 17 : 0;
    default: return 0;
    }
}

bool NulWithin(const QByteArray& b, qsizetype from, qsizetype end, qsizetype* after) {
    qsizetype nul = b.indexOf('\0', from);
    if (nul < 0 || nul >= end)
        return false;
    *after = nul + 1;
    return true;
}

QString FieldsProblem(const QByteArray& b, int recordSize, qsizetype headerSize) {
    const int numFields = SignedWord(b, 0x21);
    if (numFields < 1 || numFields > 255)
        return QStringLiteral("impossible number of fields");
    const uint8_t versionId = static_cast<uint8_t>(b[0x39]);
    const qsizetype fieldInfo = versionId >= 5 ? 0x78 : 0x58;
    const qsizetype tableNameLength = versionId == 12 ? 261 : 79;
    const qsizetype tableName = fieldInfo + numFields * 2 + 4 + numFields * 4;
    if (tableName + tableNameLength > headerSize)
        return QStringLiteral("the field list runs past the header");
    int bytes = 0;
    for (int i = 0; i < numFields; ++i) {
        int size =
            FieldBytes(static_cast<uint8_t>(b[fieldInfo + 2 * i]), static_cast<uint8_t>(b[fieldInfo + 2 * i + 1]));
        if (size == 0)
            return QStringLiteral("field %1 has an unknown kind or size").arg(i + 1);
        bytes += size;
    }
    if (bytes != recordSize)
        return QStringLiteral("the fields do not add up to the record size");
    qsizetype next = 0;
    if (!NulWithin(b, tableName, tableName + tableNameLength, &next))
        return QStringLiteral("the table name is not terminated");
    next = tableName + tableNameLength;
    for (int i = 0; i < numFields; ++i)
        if (!NulWithin(b, next, headerSize, &next))
            return QStringLiteral("field name %1 is not terminated within the header").arg(i + 1);
    return {};
}

// Walks the block chain the way pxlib does when it opens a table (signed
// 16-bit block numbers, the first pass bounded by the block count, then on
// to the chain's end), refusing what would make it loop, read outside the
// file or miscount the rows.
QString BlocksProblem(const QByteArray& b, int recordSize, qsizetype headerSize, int blockSize) {
    const int fileBlocks = SignedWord(b, 0x0C);
    if (fileBlocks < 0)
        return QStringLiteral("impossible number of blocks");
    if (recordSize > blockSize - kBlockHeaderSize)
        return QStringLiteral("a record does not fit into a block");
    int64_t records = 0;
    std::set<int> visited;
    for (int block = SignedWord(b, 0x0E), walked = 0; block > 0; ++walked) {
        if (!visited.insert(block).second)
            return QStringLiteral("the block chain runs in a circle");
        const qsizetype at = headerSize + static_cast<qsizetype>(block - 1) * blockSize;
        if (at + blockSize > b.size())
            return QStringLiteral("block %1 lies beyond the end of the file").arg(block);
        const int lastRecord = SignedWord(b, at + 4);
        const bool empty = lastRecord == -recordSize;
        if (!empty &&
            (lastRecord < 0 || lastRecord % recordSize != 0 || lastRecord + recordSize > blockSize - kBlockHeaderSize))
            return QStringLiteral("block %1 claims more records than it holds").arg(block);
        if (walked < fileBlocks && !empty)
            records += lastRecord / recordSize + 1;
        block = SignedWord(b, at);
    }
    if (records != static_cast<int32_t>(Long(b, 0x06)))
        return QStringLiteral("the record count does not match the blocks");
    return {};
}

}  // namespace

QString ParadoxFileProblem(const QByteArray& b) {
    if (b.size() < 0x78)
        return QStringLiteral("too short for a table header");
    if (b.size() > kLargestStationTable)
        return QStringLiteral("too large for a station table");
    // pxlib reads these as signed 16-bit numbers.
    const int recordSize = SignedWord(b, 0x00);
    const qsizetype headerSize = SignedWord(b, 0x02);
    const uint8_t fileType = static_cast<uint8_t>(b[0x04]);
    const uint8_t maxTableSize = static_cast<uint8_t>(b[0x05]);
    const uint8_t versionId = static_cast<uint8_t>(b[0x39]);
    if (fileType != 0 && fileType != 2)
        return QStringLiteral("not a data table");
    if (recordSize <= 0 || headerSize < 0x78 || headerSize > b.size())
        return QStringLiteral("impossible record or header size");
    if (maxTableSize < 1 || maxTableSize > 32)
        return QStringLiteral("impossible block size");
    if (versionId < 3 || versionId > 12)
        return QStringLiteral("unknown file version");
    // pxlib decrypts the blocks of an encrypted table on the fly, so their
    // chain cannot be checked here; the family's tables are not encrypted.
    const uint32_t encryption = Long(b, 0x25) == 0xFF00FF00 && versionId >= 5 ? Long(b, 0x5C) : Long(b, 0x25);
    if (encryption != 0)
        return QStringLiteral("the table is encrypted");
    QString problem = FieldsProblem(b, recordSize, headerSize);
    if (problem.isEmpty())
        problem = BlocksProblem(b, recordSize, headerSize, maxTableSize * 0x400);
    return problem;
}

void CheckParadoxFile(const QString& path) {
    const TFileRead read = ReadWholeFile(path, kLargestStationTable);
    if (!read.Succeeded())
        throw EParadoxError(FileReadRefusalText(path, read.Problem).toStdString());
    QString problem = ParadoxFileProblem(read.Bytes);
    if (!problem.isEmpty())
        throw EParadoxError(QStringLiteral("%1: %2").arg(path, problem).toStdString());
}
