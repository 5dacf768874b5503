// A check of a Paradox table file's structure before pxlib reads it. pxlib
// trusts the header (sizes, counts, the block chain) and reads out of bounds
// or loops on a damaged file; a file that passes here is one it reads safely.
#pragma once

#include <QByteArray>
#include <QString>

// Larger files are not station tables; refusing them bounds the memory used.
inline constexpr qint64 kLargestStationTable = 64 * 1024 * 1024;

// Empty when the bytes are a data table with a consistent header, field
// list and block chain; otherwise what is wrong.
QString ParadoxFileProblem(const QByteArray& file);

// Reads the file and raises EParadoxError, naming it, when it is missing,
// damaged, too large for a station table or no regular file.
void CheckParadoxFile(const QString& path);
