// Where the export and import dialogs start: in the folder the operator used
// last in this run of the program, else in the user's documents folder. The
// working folder is wherever the program happened to be started from (the
// source checkout, for one), so it is never the start.
#pragma once

#include <QString>

// The file name in the folder to start in.
QString DialogStartPath(const QString& fileName);
// A file chosen in one of the dialogs; its folder is where the next starts.
void RememberDialogFolder(const QString& chosenFile);
