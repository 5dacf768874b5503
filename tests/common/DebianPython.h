// Test oracles in Python: a script run by Debian's own interpreter (the
// Debian modules load only in /usr/bin/python3, not in another python3 that
// may come first on PATH).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

// The script's standard output; a script that fails fails the test.
inline QByteArray RunDebianPython(const char* script, const QStringList& arguments) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}
