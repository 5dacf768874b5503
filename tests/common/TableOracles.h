// Independent readers of the station tables for the tests: pxdump (a small
// program over pxlib alone, tests/platform/pxdump.c, its path compiled in as
// PXDUMP_TOOL) and Python's cp866 codec for the bytes a text must have.
#pragma once

#include "DebianPython.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

struct TTableDump {
    std::map<QString, QString> Header;  // "records", "autoinc", "codepage", ...
    QStringList Rows;                   // values by blanks, texts as "x" and CP866 hex
    int IndexCovers = -1;               // rows the primary index covers; -1 without index
};

inline TTableDump DumpTable(const QString& table, const QString& index = QString()) {
    QProcess process;
    QStringList arguments{table};
    if (!index.isEmpty())
        arguments << index;
    process.start(QStringLiteral(PXDUMP_TOOL), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << table.toStdString();
    TTableDump dump;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("row ")))
            dump.Rows << line.mid(4);
        else if (line.startsWith(QStringLiteral("index covers ")))
            dump.IndexCovers = line.mid(13).toInt();
        else
            dump.Header[line.section(u' ', 0, 0)] = line.section(u' ', 1);
    }
    return dump;
}

// "x" and the hexadecimal bytes of the text in Python's cp866 codec.
inline QString PythonCp866Hex(const QString& text) {
    return QStringLiteral("x") +
           QString::fromUtf8(RunDebianPython("import sys; print(sys.argv[1].encode('cp866').hex())", {text})).trimmed();
}
