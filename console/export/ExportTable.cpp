/*
 * Writes a filled export table as text with a chosen separator, as an HTML table or as an xlsx
 * workbook, picked by format in WriteExportTable, and derives the file extension each format
 * forces. Text and HTML are built whole in memory and saved in one SaveWholeFile call. The
 * workbook is built through libxlsxwriter in a fresh ".part" file created with the table's rights,
 * then renamed over the target. Cells keep their QVariant type only in the workbook; the other
 * writers show them through ExportCellText.
 */
#include "export/ExportTable.h"

#include "messages/WireEncoding.h"

#include "WholeFile.h"

#include <QDateTime>
#include <QFile>

#include <xlsxwriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Only these stored types go to the spreadsheet as numbers; any other type, bool included, is
// written as its toString text.
bool IsNumber(const QVariant& cell) {
    switch (cell.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return true;
    default: return false;
    }
}

// A row may hold fewer cells than the table has columns.
QString CellText(const TExportRow& row, qsizetype column) {
    // A column past the row's last cell reads as empty text, so short rows still fill every column
    // in text and HTML.
    return column < qsizetype(row.cells.size()) ? ExportCellText(row.cells[size_t(column)]) : QString();
}

// Always joins columnCount texts: with 3 columns, a tab separator and a row holding only "a", the
// line is "a\t\t".
QString CellsLine(const TExportRow& row, qsizetype columnCount, const QString& separator) {
    QStringList texts;
    for (qsizetype i = 0; i < columnCount; ++i)
        texts << CellText(row, i);
    return texts.join(separator);
}

// The header is built as an ordinary row of the captions, so each writer sends it down its row
// path; HTML gives it th cells and the spreadsheet its bold format.
TExportRow HeaderRow(const TExportTable& table) {
    TExportRow header;
    for (const auto& column : table.columns)
        header.cells.emplace_back(column.caption);
    return header;
}

bool SaveWhole(const QString& path, const QString& text, bool ownerOnly, QString& error) {
    QString problem;
    // The text is saved as UTF-8; ownerOnly asks for owner-only rights, otherwise the existing
    // file's rights are kept.
    if (SaveWholeFile(path, text.toUtf8(), problem, ownerOnly ? TFileRights::OwnerOnly : TFileRights::Kept))
        return true;
    error = FileWriteFailureText(path, problem);
    return false;
}

QString HtmlCells(const TExportRow& row, qsizetype columnCount, const char* tag) {
    QString html = QStringLiteral("<tr>");
    for (qsizetype i = 0; i < columnCount; ++i) {
        // Escaping comes before the bold tags are added, so cell text cannot insert markup; empty
        // cells of a group row stay without tags.
        QString text = CellText(row, i).toHtmlEscaped();
        if (row.group && !text.isEmpty())
            text = QStringLiteral("<b>%1</b>").arg(text);
        html += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), text);
    }
    return html + QStringLiteral("</tr>\n");
}

struct TWorkbookCloser {
    // Lets the unique_ptr close a workbook that Write abandoned halfway; Close releases it first
    // so it is not closed twice.
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

class TXlsxWriter {
public:
    // workbook_new can leave a null pointer, which Write reports instead of using.
    explicit TXlsxWriter(const QString& path) : workbook_(workbook_new(QFile::encodeName(path).constData())) {}

    bool Write(const TExportTable& table, QString& error) {
        if (!workbook_) {
            error = QStringLiteral("книга не создана");
            return false;
        }
        // Formats belong to the workbook and are made before the columns and cells that use them.
        MakeFormats(table);
        sheet_ = workbook_add_worksheet(workbook_.get(), nullptr);
        SetColumns(table);
        lxw_row_t rowIndex = 0;
        // rowIndex counts spreadsheet rows: with a header the first table row lands in row 1,
        // without one in row 0.
        if (table.header && !WriteRow(HeaderRow(table), bold_, rowIndex++, error))
            return false;
        for (const auto& row : table.rows) {
            if (!WriteRow(row, row.group ? bold_ : plain_, rowIndex++, error))
                return false;
        }
        return Close(error);
    }

private:
    // Each format starts from the table's font name and size, so plain, bold and date cells share
    // one font.
    lxw_format* NewFormat(const TExportTable& table) {
        lxw_format* format = workbook_add_format(workbook_.get());
        if (!table.fontName.isEmpty())
            format_set_font_name(format, table.fontName.toUtf8().constData());
        if (table.fontSize > 0)
            format_set_font_size(format, table.fontSize);
        return format;
    }

    void MakeFormats(const TExportTable& table) {
        plain_ = NewFormat(table);
        bold_ = NewFormat(table);
        format_set_bold(bold_);
        dateTime_ = NewFormat(table);
        format_set_num_format(dateTime_, "dd.mm.yyyy hh:mm:ss");
    }

    void SetColumns(const TExportTable& table) {
        for (size_t i = 0; i < table.columns.size(); ++i) {
            // A width of 0 or less falls back to the library's default column width; plain_
            // becomes the column's default format.
            const double width = table.columns[i].width > 0 ? table.columns[i].width : LXW_DEF_COL_WIDTH;
            worksheet_set_column(sheet_, lxw_col_t(i), lxw_col_t(i), width, plain_);
        }
    }

    bool WriteRow(const TExportRow& row, lxw_format* format, lxw_row_t rowIndex, QString& error) {
        // Writes only the cells the row holds, so a short row leaves its remaining columns blank;
        // the first failing cell ends the row with the library's error text.
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const lxw_error result = WriteCell(row.cells[i], format, rowIndex, lxw_col_t(i));
            if (result != LXW_NO_ERROR) {
                error = QString::fromUtf8(lxw_strerror(result));
                return false;
            }
        }
        return true;
    }

    lxw_error WriteCell(const QVariant& cell, lxw_format* format, lxw_row_t row, lxw_col_t column) {
        // A null cell writes nothing and counts as success, leaving the cell empty.
        if (cell.isNull())
            return LXW_NO_ERROR;
        if (cell.typeId() == QMetaType::QDateTime) {
            const QDateTime value = cell.toDateTime();
            const QTime time = value.time();
            lxw_datetime wire{value.date().year(), value.date().month(), value.date().day(),
                              time.hour(),         time.minute(),        time.second() + time.msec() / 1000.0};
            // Dates always take the date format, so a group row's date is not bold.
            return worksheet_write_datetime(sheet_, row, column, &wire, dateTime_);
        }
        if (IsNumber(cell))
            return worksheet_write_number(sheet_, row, column, cell.toDouble(), format);
        return worksheet_write_string(sheet_, row, column, cell.toString().toUtf8().constData(), format);
    }

    // The library's close writes the file and says whether all of it went
    // in; its text names the step that failed, errno the system's reason.
    bool Close(QString& error) {
        // errno is cleared first so that a value left by earlier calls is not reported as the
        // close's reason.
        errno = 0;
        // release hands the pointer to workbook_close and leaves the deleter nothing to close.
        const lxw_error result = workbook_close(workbook_.release());
        const int systemError = errno;
        if (result != LXW_NO_ERROR) {
            error = QString::fromUtf8(lxw_strerror(result));
            if (error.endsWith(u'.'))
                error.chop(1);  // the operator's sentence brings its own
            if (systemError != 0)
                error += QStringLiteral(" (%1)").arg(qt_error_string(systemError));
            return false;
        }
        return true;
    }

    std::unique_ptr<lxw_workbook, TWorkbookCloser> workbook_;
    // These handles are owned by the workbook and are only valid until it is closed.
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* plain_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* dateTime_ = nullptr;
};

// The spreadsheet library opens its file by name and truncates it, which
// keeps the rights of a file that exists: the partial file is made first,
// new, with the rights the table needs, so a workbook holding passwords is
// never readable by others, not even half written.
bool CreatePartialFile(const QString& partial, bool ownerOnly, QString& error) {
    const QByteArray name = QFile::encodeName(partial);
    // The removal makes room for O_EXCL; its result is not checked, since a file still there makes
    // the open below fail.
    std::remove(name.constData());  // left over from an export that crashed
    // O_EXCL makes open fail rather than reuse an existing file with other rights; the requested
    // mode is still narrowed by the process umask.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

QString ExportCellText(const QVariant& cell) {
    // Dates are converted and formatted by the project's date helpers; everything else, numbers
    // included, uses QVariant's own text.
    if (cell.typeId() == QMetaType::QDateTime)
        return DateTimeToText(QDateTimeToDateTime(cell.toDateTime()));
    return cell.toString();
}

bool WriteTextTable(const TExportTable& table, const TTextLayout& layout, const QString& path, QString& error) {
    const qsizetype columnCount = qsizetype(table.columns.size());
    QString text;
    auto addLine = [&](const TExportRow& row) {
        // Every line, header included, is framed by lineStart and lineEnd and ends in a newline.
        text += layout.lineStart + CellsLine(row, columnCount, layout.separator) + layout.lineEnd + '\n';
    };
    if (table.header)
        addLine(HeaderRow(table));
    for (const auto& row : table.rows)
        addLine(row);
    return SaveWhole(path, text, table.ownerOnly, error);
}

bool WriteHtmlTable(const TExportTable& table, const QString& path, QString& error) {
    const qsizetype columnCount = qsizetype(table.columns.size());
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n"
                       "<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n")
                       .arg(table.title.toHtmlEscaped());
    if (table.header)
        html += HtmlCells(HeaderRow(table), columnCount, "th");
    for (const auto& row : table.rows)
        html += HtmlCells(row, columnCount, "td");
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return SaveWhole(path, html, table.ownerOnly, error);
}

bool WriteXlsxTable(const TExportTable& table, const QString& path, QString& error) {
    // The workbook is assembled beside the target and moved over it only when
    // complete (the library's close says whether every byte went in), so a
    // failed export never leaves a broken file under the name.
    const QString partial = path + QStringLiteral(".part");
    QString problem;
    // The writer is a temporary, so its workbook is closed before the rename even when Write
    // returned early.
    bool written = CreatePartialFile(partial, table.ownerOnly, problem) && TXlsxWriter(partial).Write(table, problem);
    // rename replaces an existing target in one step, so the name holds either the old file or the
    // whole new one.
    if (written && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        problem = QString::fromLocal8Bit(std::strerror(errno));
        written = false;
    }
    if (!written) {
        // The partial file is removed on every failure, including when it was never created.
        QFile::remove(partial);
        error = FileWriteFailureText(path, problem);
    }
    return written;
}

QString ExportExtension(uint8_t format) {
    switch (format) {
    case efText: return QStringLiteral(".txt");
    case efHtml: return QStringLiteral(".htm");
    case efSpreadsheet: return QStringLiteral(".xlsx");
    // efXml and unknown formats have no extension.
    default: return {};
    }
}

QString WithExportExtension(const QString& path, uint8_t format) {
    const qsizetype nameStart = path.lastIndexOf('/') + 1;
    const qsizetype dot = path.lastIndexOf('.');
    // Only a dot after the last slash counts: "/a.b/report" becomes "/a.b/report.xlsx", "/x/t.txt"
    // becomes "/x/t.xlsx".
    const QString stem = dot >= nameStart ? path.left(dot) : path;
    return stem + ExportExtension(format);
}

bool WriteExportTable(const TExportTable& table, uint8_t format, const TTextLayout& layout, const QString& path,
                      QString& error) {
    switch (format) {
    case efText: return WriteTextTable(table, layout, path, error);
    case efHtml: return WriteHtmlTable(table, path, error);
    case efSpreadsheet: return WriteXlsxTable(table, path, error);
    // Any format besides text, HTML and spreadsheet, efXml included, fails with this text.
    default: error = QStringLiteral("Формат не поддерживается."); return false;
    }
}
