// The save dialog of the export commands: the format's filter, the proposed
// name, overwrite prompt; the chosen name comes back with the format's
// extension forced.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

// "Текстовые файлы (*.txt)", "Файлы HTML (*.htm)", "Таблица Excel (*.xlsx)",
// each followed by "Все файлы".
QString ExportFilter(uint8_t format);

// Empty when the operator cancelled. The dialog starts where DialogStartPath
// says.
QString AskExportFileName(QWidget* parent, uint8_t format, const QString& proposedName, const QString& title);
