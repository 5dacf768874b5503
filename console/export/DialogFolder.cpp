#include "export/DialogFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& LastFolder() {
    static QString folder;
    return folder;
}

}  // namespace

QString DialogStartPath(const QString& fileName) {
    QString folder = LastFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();  // an account without a documents folder
    return QDir(folder).filePath(fileName);
}

void RememberDialogFolder(const QString& chosenFile) {
    if (!chosenFile.isEmpty())
        LastFolder() = QFileInfo(chosenFile).absolutePath();
}
