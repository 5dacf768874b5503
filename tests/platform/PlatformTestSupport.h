// Helpers shared by the platform tests: files, and the independent readers
// used as oracles (Python's configparser, gnumeric's ssconvert).
#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

// section -> key (lower case, as configparser keeps them) -> value.
using TConfigSections = std::map<std::string, std::map<std::string, std::string>>;
TConfigSections ReadWithConfigParser(const QString& path);

// The table as CSV rows (first row: one "Name,Type,Size" cell per field), converted by
// gnumeric's ssconvert; empty when ssconvert cannot read it.
std::vector<QStringList> ReadWithSsconvert(const QString& tablePath);
