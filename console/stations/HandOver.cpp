/*
 * Builds the start record for a station's configurator program and starts that program detached
 * through QProcess, without waiting for it.
 */
#include "HandOver.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

TProgramStart HandOverStart(const TStancDescription& station, const QString& programFolder) {
    TProgramStart start;
    start.Program = QDir::cleanPath(QDir(programFolder).absoluteFilePath(station.Program));
    start.Arguments = {QString::number(station.Id)};
    // Without a type folder the program's own folder is used; e.g. Program "cfg/x.exe" under
    // program folder "/opt" runs in "/opt/cfg".
    start.WorkingFolder = station.Directory.isEmpty() ? QFileInfo(start.Program).absolutePath() : station.Directory;
    return start;
}

bool TQtProgramStarter::StartDetached(const TProgramStart& start) {
    return QProcess::startDetached(start.Program, start.Arguments, start.WorkingFolder);
}
