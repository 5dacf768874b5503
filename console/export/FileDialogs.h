// The file dialogs of the export and import commands: Qt's own dialog rather
// than the desktop's, so that it speaks the program's language whatever the
// desktop is set to, with its file list's size, type and date columns in
// the program's locale (FileDialogTexts).
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Makes the dialog Qt's own and shows its file list in the program's texts;
// before the dialog is shown.
void UseProgramFileList(QFileDialog& dialog);

// Modal dialogs in that form, starting at startPath (a folder and a proposed
// name); the chosen file, empty when cancelled. Saving asks before
// replacing a file.
QString AskOpenFileName(QWidget* parent, const QString& title, const QString& startPath, const QString& filter);
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& startPath, const QString& filter);
