/*
 * Stores the cells of one sheet as rows of texts, formats number cells, and picks the .xlsx or
 * .xls reader by the file's first bytes. SetCell grows the rows and each row's cells on demand, so
 * rows may differ in length and Cell pads with empty text. ReadSpreadsheetFile opens the file once
 * with a size cap and sniffs it through its descriptor before handing the bytes, or the
 * descriptor's name, to a reader.
 */
#include "import/Spreadsheet.h"

#include "WholeFile.h"

#include <unistd.h>

#include <cerrno>

#include <cmath>

QString TSheet::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0)
        return QString();
    const auto& cells = Rows[static_cast<size_t>(row)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : QString();
}

void TSheet::SetCell(int row, int column, const QString& text) {
    // Cells outside kMaxRows by kMaxColumns are dropped, which caps the memory one file can take.
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        return;
    if (row >= RowCount())
        Rows.resize(static_cast<size_t>(row) + 1);
    auto& cells = Rows[static_cast<size_t>(row)];
    if (column >= static_cast<int>(cells.size()))
        cells.resize(static_cast<size_t>(column) + 1);
    cells[static_cast<size_t>(column)] = text;
}

QString NumberCellText(double value) {
    // Whole values below 1e15 convert exactly to an integer, 5.0 giving "5"; fractions, larger
    // values, NaN and infinities use up to 17 significant digits, 2.5 giving "2.5".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    return QString::number(value, 'g', 17);
}

std::optional<TSheet> ReadSpreadsheetFile(const QString& path, QString& error) {
    // An import file is a few kilobytes; anything huge is not one.
    constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    TRegularFile file = TRegularFile::Open(path, kMaxFileBytes);
    if (file.Missing()) {
        error = QStringLiteral("Файл не найден или недоступен для чтения.");
        return std::nullopt;
    }
    // A file shorter than 8 bytes leaves the rest zero, so it matches neither signature.
    char head[8] = {};
    if (!file.IsOpen() || pread(file.Descriptor(), head, sizeof head, 0) < 0) {
        // errno names the pread failure; for a file that could not be opened, the file's own
        // problem text is shown.
        error = QStringLiteral("Файл не прочитан: %1.").arg(file.IsOpen() ? qt_error_string(errno) : file.Problem());
        return std::nullopt;
    }
    const QByteArrayView start(head, sizeof head);
    // "PK" starts a zip archive, which an .xlsx is; the whole file is then read for ReadXlsxSheet.
    if (start.startsWith("PK")) {
        const std::optional<QByteArray> bytes = file.ReadAll();
        if (!bytes) {
            error = QStringLiteral("Файл не прочитан: %1.").arg(file.Problem());
            return std::nullopt;
        }
        return ReadXlsxSheet(*bytes, error);
    }
    // The reader of .xls opens files by name only: it gets the name of the
    // descriptor checked here.
    if (start.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return ReadXlsSheet(file.DescriptorPath(), error);
    error = QStringLiteral("Файл не является таблицей Excel.");
    return std::nullopt;
}
