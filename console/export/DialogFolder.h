// Where the export and import dialogs start: in the folder the operator chose
// last, kept across runs in the program's settings file ("Configurators.ini",
// key Folder of section [FileDialogs]), else in the user's documents folder.
// The working folder is wherever the program happened to be started from
// (the source checkout, for one), so it is never the start.
#pragma once

#include <QString>

class TDialogFolderLogic {
public:
    // Reads the folder kept in the settings file; without a file the folder
    // is remembered for this run only.
    explicit TDialogFolderLogic(QString settingsPath = {});

    // The file name in the folder to start in. A kept folder that no longer
    // exists is passed over.
    QString StartPath(const QString& fileName) const;
    // A file chosen in one of the dialogs; its folder is where the next
    // starts, and is written to the settings file at once (the other keys
    // of the file stay as they are).
    void Remember(const QString& chosenFile);

private:
    QString settingsPath_;
    QString folder_;
};

// The program's dialogs share one; start-up names the settings file.
void UseDialogFolderSettings(const QString& settingsPath);
QString DialogStartPath(const QString& fileName);
void RememberDialogFolder(const QString& chosenFile);
