// The "OK" and "Отмена" row every value-editor dialog ends with, and the
// modal run that tells OK from a cancel.
#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

// OK accepts (and is the default button), the cancel button and Esc reject.
QDialogButtonBox* NewOkCancel(QDialog* dialog, const QString& ok = QStringLiteral("OK"),
                              const QString& cancel = QStringLiteral("Отмена"));

// Shows the dialog modally; true unless it was cancelled.
bool ExecuteDialog(QDialog& dialog);
