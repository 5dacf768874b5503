// The "OK" and "Отмена" row every value-editor dialog ends with, the
// modal run that tells OK from a cancel, and a dialog's least width that
// keeps its title whole.
#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QWidget;

// OK accepts (and is the default button), the cancel button and Esc reject.
QDialogButtonBox* NewOkCancel(QDialog* dialog, const QString& ok = QStringLiteral("OK"),
                              const QString& cancel = QStringLiteral("Отмена"));

// Shows the dialog modally; true unless it was cancelled.
bool ExecuteDialog(QDialog& dialog);

// Window managers write the title in a bold face beside their buttons: a
// window narrower than that has its title cut in the middle. Sets the
// window's minimum width to hold its title (set the title first).
void KeepTitleWhole(QWidget& window);
