#include "export/DialogFolder.h"

#include "IniFile.h"
#include "devices/ConsoleTrace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr QStringView kSection = u"FileDialogs";
constexpr QStringView kKey = u"Folder";

TDialogFolderLogic& ProgramDialogFolder() {
    static TDialogFolderLogic folder;
    return folder;
}

}  // namespace

TDialogFolderLogic::TDialogFolderLogic(QString settingsPath) : settingsPath_(std::move(settingsPath)) {
    if (settingsPath_.isEmpty())
        return;
    TIniFile ini;
    if (ini.Load(settingsPath_))
        folder_ = ini.ReadString(kSection, kKey, QString());
}

QString TDialogFolderLogic::StartPath(const QString& fileName) const {
    QString folder = folder_;
    if (!QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();  // an account without a documents folder
    return QDir(folder).filePath(fileName);
}

void TDialogFolderLogic::Remember(const QString& chosenFile) {
    if (chosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (folder == folder_)
        return;
    folder_ = folder;
    if (settingsPath_.isEmpty())
        return;
    // Read again just before writing: the main window rewrites its own keys
    // of the same file. A file that cannot be read (or is no regular file)
    // is not written over; one that cannot be written keeps what it held.
    // Either way the folder is remembered for this run only.
    TIniFile ini;
    QString problem;
    if (ini.Load(settingsPath_, &problem) && ini.WriteString(kSection, kKey, folder_))
        ini.Save(settingsPath_, &problem);
    if (!problem.isEmpty())
        qCDebug(lcDeskConsole) << "dialog folder not kept in" << settingsPath_ << problem;
}

void UseDialogFolderSettings(const QString& settingsPath) { ProgramDialogFolder() = TDialogFolderLogic(settingsPath); }

QString DialogStartPath(const QString& fileName) { return ProgramDialogFolder().StartPath(fileName); }

void RememberDialogFolder(const QString& chosenFile) { ProgramDialogFolder().Remember(chosenFile); }
