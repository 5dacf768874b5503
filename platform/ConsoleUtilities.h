// Small utilities of the console: the file search that finds plug-ins, and
// how an exception that nothing caught is shown.
#pragma once

#include "MessageBoxes.h"

#include <QString>
#include <QStringList>

#include <exception>

// The silent exception: it ends an operation and, reaching the top, shows
// nothing.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Files matching the mask ("<folder>/<pattern>", the pattern with * and ?,
// compared without regard to case), appended to the list as full paths; the
// files of a folder come before those of its sub-folders, which are searched
// with the same pattern down to the given depth (0: the folder alone).
// Folders are never added. False, and the list unchanged, when the mask's
// folder does not exist.
bool FindFilesRecursive(const QString& mask, int levels, QStringList& list);

// The message as the exception box shows it: a full stop appended when the
// message is not empty and its last character's code lies above that of "."
// (so "!" or "." stay as they are).
QString ExceptionDisplayText(const QString& message);

// Shows an exception that reached the top: nothing for EAbort, otherwise an
// error box ("Ошибка", the error icon, OK) like every other error of the
// program; under the program's long title the window manager cut the caption.
void ShowUncaughtException(const std::exception_ptr& error, IMessageBoxes& boxes);
