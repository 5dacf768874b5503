// Runs an independent program (awk, xmllint, python3 with openpyxl) over a
// file the product wrote, so the tests check the files the way other
// software reads them.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

struct TToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline TToolRun RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    TToolRun run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
