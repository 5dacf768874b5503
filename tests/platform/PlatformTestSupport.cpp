/*
 * Implements the shared test helpers: raw file reading and writing, plus two outside readers used
 * to check what the code under test wrote. ReadWithConfigParser runs a Python script that parses
 * the file with configparser and prints JSON, which is flattened into nested std::maps.
 * ReadWithSsconvert runs ssconvert to get CSV on standard output and splits each line with
 * SplitCsvLine.
 */
#include "PlatformTestSupport.h"

#include "DebianPython.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT_TRUE in a void helper returns only from the helper, so a file that cannot be opened
    // fails the current test while the caller goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TConfigSections ReadWithConfigParser(const QString& path) {
    // RawConfigParser does no % interpolation, so a value such as "100%" comes back as written;
    // utf-8-sig drops a leading byte-order mark.
    static const char* script =
        "import configparser, json, sys\n"
        "p = configparser.RawConfigParser()\n"
        "p.read(sys.argv[1], encoding='utf-8-sig')\n"
        "print(json.dumps({s: dict(p[s]) for s in p.sections()}))\n";
    TConfigSections sections;
    // A failed run or malformed output parses to an empty object, which gives no sections.
    QJsonObject root = QJsonDocument::fromJson(RunDebianPython(script, {path})).object();
    for (auto section = root.begin(); section != root.end(); ++section) {
        QJsonObject keys = section.value().toObject();
        for (auto key = keys.begin(); key != keys.end(); ++key)
            sections[section.key().toStdString()][key.key().toStdString()] = key.value().toString().toStdString();
    }
    return sections;
}

namespace {

// One CSV line as ssconvert writes it: cells with commas are quoted, a
// quote inside one is doubled.
QStringList SplitCsvLine(const QString& line) {
    // Starts with one empty cell, and each unquoted comma opens the next; a,"b,""c" gives the
    // cells a and b,"c.
    QStringList cells(QString{});
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        QChar c = line[i];
        if (c == QLatin1Char('"') && quoted && i + 1 < line.size() && line[i + 1] == QLatin1Char('"'))
            cells.last() += line[++i];
        else if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted)
            cells << QString();
        else
            cells.last() += c;
    }
    return cells;
}

}  // namespace

std::vector<QStringList> ReadWithSsconvert(const QString& tablePath) {
    // ssconvert's Paradox import fails its header read on about half of all
    // runs, whatever the file (it depends on where memory is mapped), so a
    // refusal is retried before it counts.
    for (int attempt = 0; attempt < 25; ++attempt) {
        QProcess ssconvert;
        ssconvert.start(QStringLiteral("ssconvert"), {QStringLiteral("-T"), QStringLiteral("Gnumeric_stf:stf_csv"),
                                                      tablePath, QStringLiteral("fd://1")});
        // A run that takes more than 60 s or exits non-zero counts as one failed attempt; after 25
        // the result is empty, which callers treat as unreadable.
        if (!ssconvert.waitForFinished(60000) || ssconvert.exitCode() != 0)
            continue;
        std::vector<QStringList> rows;
        // Blank lines, including the one after the final newline, are dropped so that rows holds
        // only records.
        for (const QString& line : QString::fromUtf8(ssconvert.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.isEmpty())
                continue;
            rows.push_back(SplitCsvLine(line));
        }
        return rows;
    }
    return {};
}
