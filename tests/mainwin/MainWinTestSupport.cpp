/*
 * Builds a temporary program folder and a main window over it for tests. TProgramFolder keeps the
 * path of its temporary directory and writes the settings file, the station tables under "Data"
 * and executable scripts into it; any write that fails stops the process. TMainWindowRig passes
 * that path to a TDeskMainForm along with the rig's scripted boxes, passwords and starter. It also
 * swaps each operator dialog for a callback that counts its calls and answers from the rig's
 * fields, so a test sets those fields before it runs the start-up.
 */
#include "MainWinTestSupport.h"

#include "WholeFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Shared with the screenshot tools, which have no test framework to fail: a
// file that does not go in whole stops the program.
void WriteOrStop(const QString& path, const QByteArray& bytes) {
    QString problem;
    if (!SaveWholeFile(path, bytes, problem))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(problem));
}

}  // namespace

// path_ is read from dir_ here, which works only because dir_ is declared before path_ in the
// class; members are initialised in declaration order.
TProgramFolder::TProgramFolder() : path_(dir_.path()) {}

QString TProgramFolder::Data() const { return QDir(path_).filePath(QStringLiteral("Data")); }

void TProgramFolder::WriteIni(const QByteArray& text) const { WriteOrStop(DeskSettingsPath(path_), text); }

void TProgramFolder::WriteSampleTables(const QString& host, int port) const {
    TSampleOptions options;
    options.SimulatorHost = host;
    options.SimulatorPort = port;
    options.OtherProgram = QStringLiteral("other/tc3conf");
    WriteTables(SampleStationFixture(options));
}

void TProgramFolder::WriteTables(const TStationFixture& fixture) const { WriteStationFixture(Data(), fixture); }

void TProgramFolder::WriteProgram(const QString& relativePath, const QByteArray& script) const {
    const QString path = QDir(path_).filePath(relativePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        qFatal("cannot make the folder of %s", qPrintable(path));
    WriteOrStop(path, script);
    // Adds the owner's execute bits to whatever permissions the new file already has, so the
    // starter can run the script; failing here stops the program rather than leaving a script that
    // cannot start.
    if (!QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser))
        qFatal("cannot make %s executable", qPrintable(path));
}

TMainWindowRig::TMainWindowRig(const TProgramFolder& folder, QStringList arguments) {
    App();
    TDeskServices services;
    services.ProgramFolder = folder.Path();
    services.Arguments = std::move(arguments);
    services.Boxes = &boxes;
    services.Passwords = &passwords;
    services.Starter = &starter;
    services.StartTimer = false;
    services.SelectStation = [this](TStationChooser& chooser) -> std::optional<TStancDescription> {
        ++stationDialogs;
        // With dialogChoice empty the dialog counts as cancelled and returns no station.
        if (!dialogChoice)
            return std::nullopt;
        return chooser.Find(*dialogChoice);
    };
    services.AskPassword = [this](TDevicePassword& password) {
        ++passwordDialogs;
        // Entered follows whether an answer is set; passwordAnswer defaults to 777, so the dialog
        // is answered unless a test clears it, and on a cancel Password is left as it was.
        password.Entered = passwordAnswer.has_value();
        if (passwordAnswer)
            password.Password = *passwordAnswer;
    };
    services.OpenDocument = [this](const QString& path) { openedDocuments.push_back(path); };
    window = std::make_unique<TDeskMainForm>(std::move(services));
}
