/*
 * Turns an export format into the save dialog's file-type filter and asks for a file name,
 * returning it with that format's extension put in place.
 */
#include "export/ExportDialog.h"

#include "export/DialogFolder.h"
#include "export/ExportTable.h"
#include "export/FileDialogs.h"

QString ExportFilter(uint8_t format) {
    // The ";;" separator makes the all-files entry a second choice after the format's own filter.
    const QString all = QStringLiteral(";;Все файлы (*)");
    switch (format) {
    case efText: return QStringLiteral("Текстовые файлы (*.txt)") + all;
    case efHtml: return QStringLiteral("Файлы HTML (*.htm)") + all;
    case efSpreadsheet: return QStringLiteral("Таблица Excel (*.xlsx)") + all;
    // Formats without a file type of their own get no filter.
    default: return {};
    }
}

QString AskExportFileName(QWidget* parent, uint8_t format, const QString& proposedName, const QString& title) {
    const QString chosen = AskSaveFileName(parent, title, DialogStartPath(proposedName), ExportFilter(format));
    RememberDialogFolder(chosen);
    // Cancel gives an empty name; otherwise "report.txt" picked for a spreadsheet comes back as
    // "report.xlsx".
    return chosen.isEmpty() ? QString() : WithExportExtension(chosen, format);
}
