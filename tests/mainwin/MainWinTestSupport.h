// Shared pieces of the main-window tests: the application object, sample
// station tables in a temporary program folder, and a main window with
// scripted message boxes, password store and program starter.
#pragma once

#include "mainwin/DeskMainForm.h"

#include "PasswordStore.h"
#include "ScriptedMessageBoxes.h"
#include "StationFixtures.h"
#include "TestApplication.h"
#include "WidgetApplication.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class TProgramFolder {
public:
    TProgramFolder();
    const QString& Path() const { return path_; }
    QString Data() const;  // the default database folder: "Data" here
    void WriteIni(const QByteArray& text) const;
    // Station tables in "Data" from the sample, with the TCP target given.
    void WriteSampleTables(const QString& host = QStringLiteral("127.0.0.1"), int port = 5000) const;
    void WriteTables(const TStationFixture& fixture) const;
    // An executable file at the relative path.
    void WriteProgram(const QString& relativePath, const QByteArray& script) const;

private:
    QTemporaryDir dir_;
    QString path_;
};

class TRecordingStarter : public IProgramStarter {
public:
    bool StartDetached(const TProgramStart& start) override {
        starts.push_back(start);
        return forward ? forward->StartDetached(start) : result;
    }
    std::vector<TProgramStart> starts;
    bool result = true;
    IProgramStarter* forward = nullptr;  // set: really start
};

// A main window over the program folder, with everything that would need an
// operator scripted. The start-up does not run by itself.
struct TMainWindowRig {
    TMainWindowRig(const TProgramFolder& folder, QStringList arguments);

    TScriptedMessageBoxes boxes;
    TMemoryPasswordStore passwords;
    TRecordingStarter starter;
    int passwordDialogs = 0;
    int stationDialogs = 0;
    std::optional<int32_t> dialogChoice;          // the station the dialog picks; nothing: cancelled
    std::optional<int32_t> passwordAnswer = 777;  // nothing: cancelled
    std::vector<QString> openedDocuments;
    std::unique_ptr<TDeskMainForm> window;
};
