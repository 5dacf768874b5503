// A userware package as the operator chooses it: the descriptor (JAD) and
// the archive (JAR) beside it, both read whole and checked before anything
// is sent, with the names they are stored under on the controller.
#pragma once

#include "userware/JadFile.h"
#include "userware/JarCheck.h"

#include <optional>

struct TPackageFile {
    QString Path;
    QString ShownName;   // the file's name in upper case, as the progress shows it
    QString DeviceName;  // the name the controller stores it under
    QByteArray Data;
};

struct TUserwarePackage {
    TPackageFile Jad;
    TPackageFile Jar;
    QString Version;
    QDateTime BuildTime;
};

struct TPackageChoice {
    std::optional<TUserwarePackage> Package;
    QString Error;  // why there is none, for the operator
};

// Reads the JAD, finds its JAR, checks both; the error says what is wrong.
// The archive check reports to and asks control (see JarDefect).
TPackageChoice LoadUserwarePackage(const QString& jadPath, const TCheckControl& control = {});

// The JAR beside the JAD: the JAD's name with the extension ".jar" in any
// case, the exact spelling first; the exact spelling when none is there.
QString JarBeside(const QString& jadPath);

// The controller's name for a local file: its name in ASCII upper case,
// with ".upd" after it for the package files ("KW." ...). Nothing when the
// name holds anything but A-Z, 0-9, ".", "_" and "-", or does not begin
// with a letter or digit.
std::optional<QString> DeviceFileName(const QString& localName);
// The upper-case name the progress shows.
QString ShownFileName(const QString& localName);
