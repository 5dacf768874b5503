// The first sheet of a spreadsheet file as cell texts: .xlsx (a zip of XML
// parts) and the legacy binary .xls. Numbers come as their shortest decimal
// text, so an id written as 5 reads "5".
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct TSheet {
    // Only what an import can use is kept: columns and rows beyond these
    // are ignored, so a hostile file cannot make the program hold millions
    // of cells.
    static constexpr int kMaxColumns = 16;
    static constexpr int kMaxRows = 65536;

    std::vector<std::vector<QString>> Rows;

    int RowCount() const { return static_cast<int>(Rows.size()); }
    // Empty for a cell that is not there.
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
};

std::optional<TSheet> ReadXlsxSheet(const QByteArray& data, QString& error);
// The cells of one sheet part, its shared strings given as their part.
TSheet ReadXlsxSheetPart(const QByteArray& sheetPart, const QByteArray& sharedStringsPart);
std::optional<TSheet> ReadXlsSheet(const QString& path, QString& error);
// By the file's first bytes: a zip is .xlsx, a compound document is .xls.
std::optional<TSheet> ReadSpreadsheetFile(const QString& path, QString& error);

// The shortest decimal text of a number cell.
QString NumberCellText(double value);
