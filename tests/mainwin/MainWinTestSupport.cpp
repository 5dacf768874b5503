#include "MainWinTestSupport.h"

#include <QDir>
#include <QFileInfo>

TProgramFolder::TProgramFolder() : path_(dir_.path()) {}

QString TProgramFolder::Data() const { return QDir(path_).filePath(QStringLiteral("Data")); }

void TProgramFolder::WriteIni(const QByteArray& text) const {
    QFile file(DeskSettingsPath(path_));
    // Shared with the screenshot tools, which have no test framework to fail.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        qFatal("cannot write %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
}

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
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(script);
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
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
        if (!dialogChoice)
            return std::nullopt;
        return chooser.Find(*dialogChoice);
    };
    services.AskPassword = [this](TDevicePassword& password) {
        ++passwordDialogs;
        password.Entered = passwordAnswer.has_value();
        if (passwordAnswer)
            password.Password = *passwordAnswer;
    };
    services.OpenDocument = [this](const QString& path) { openedDocuments.push_back(path); };
    window = std::make_unique<TDeskMainForm>(std::move(services));
}
