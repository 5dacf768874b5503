// A check of a Paradox table file's structure before pxlib reads it. pxlib
// trusts the header (sizes, counts, the block chain) and reads out of bounds
// or loops on a damaged file; a file that passes here is one it reads safely.
#pragma once

#include <QByteArray>
#include <QString>

// Empty when the bytes are a data table with a consistent header, field
// list and block chain; otherwise what is wrong.
QString ParadoxFileProblem(const QByteArray& file);

// Reads the file and raises EParadoxError when it is missing or damaged.
void CheckParadoxFile(const QString& path);
