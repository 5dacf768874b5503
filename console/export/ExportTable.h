// A table handed to the exporters: columns, rows of cells and optional group
// (category) rows. Windows fill one from their grids or inspectors and let
// the writers below turn it into a text, HTML or spreadsheet file.
#pragma once

#include "forms/DeviceForm.h"

#include <QString>
#include <QVariant>

#include <vector>

struct TExportColumn {
    QString caption;
    double width = 0;  // in characters, spreadsheet only; 0 keeps the default
};

struct TExportRow {
    // One cell per column. QString, integers, doubles and QDateTime keep
    // their type in the spreadsheet; a null QVariant is an empty cell.
    std::vector<QVariant> cells;
    bool group = false;  // a group caption row: shown in bold
};

struct TExportTable {
    QString title;  // HTML document title
    std::vector<TExportColumn> columns;
    bool header = true;  // first line or row holds the column captions
    std::vector<TExportRow> rows;
    QString fontName;  // spreadsheet font; empty keeps the default
    double fontSize = 0;
    // The table holds passwords: its file is created readable and writable
    // by its owner only, and never exists with wider rights.
    bool ownerOnly = false;
};

// How the text writer frames the cells of one line.
struct TTextLayout {
    QString separator = QStringLiteral("\t");
    QString lineStart;
    QString lineEnd;
};

// The shown text of a cell: dates as "dd.MM.yyyy HH:mm:ss", numbers in decimal.
QString ExportCellText(const QVariant& cell);

// Each writer replaces the file only when the whole table has been written
// (mode 0600 for a table that is ownerOnly); on failure (a full disk among
// them) the file keeps what it held, and the writer returns false with the
// operator's text in error, naming the file and the system's reason.
bool WriteTextTable(const TExportTable& table, const TTextLayout& layout, const QString& path, QString& error);
bool WriteHtmlTable(const TExportTable& table, const QString& path, QString& error);
bool WriteXlsxTable(const TExportTable& table, const QString& path, QString& error);

// The file-name extension each export format forces (".txt", ".htm",
// ".xlsx"); empty for the formats that have no file of their own.
QString ExportExtension(uint8_t format);
// The path with its extension replaced by the format's (appended when it has none).
QString WithExportExtension(const QString& path, uint8_t format);

// Writes the table in the given format (text with the given layout, HTML or
// spreadsheet). A format without a writer fails.
bool WriteExportTable(const TExportTable& table, uint8_t format, const TTextLayout& layout, const QString& path,
                      QString& error);
