/*
 * Finds files by mask for the console, walking sub-folders to a given depth, and turns an
 * exception that reached the top into error-box text. ShowUncaughtException passes that text
 * through ExceptionDisplayText before handing it to the message boxes.
 */
#include "ConsoleUtilities.h"

#include <QDir>
#include <QFileInfo>

bool FindFilesRecursive(const QString& mask, int levels, QStringList& list) {
    // A mask without "/" gives -1 here, so the folder is empty and the search returns false.
    const qsizetype slash = mask.lastIndexOf(QLatin1Char('/'));
    QString folder = mask.left(slash + 1);
    const QString pattern = mask.mid(slash + 1);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QDir dir(folder);
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    for (const QString& name : dir.entryList({pattern}, QDir::Files | hidden, QDir::Name))
        list.append(folder + name);
    if (levels > 0)
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Name))
            FindFilesRecursive(folder + name + QLatin1Char('/') + pattern, levels - 1, list);
    return true;
}

QString ExceptionDisplayText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowUncaughtException(const std::exception_ptr& error, IMessageBoxes& boxes) {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Исключение неизвестного вида");
    }
    boxes.ShowError(ExceptionDisplayText(message));
}
