// Legacy binary .xls files, as the earlier program wrote them.
#include "import/Spreadsheet.h"

#include <freexl.h>

namespace {

class TXlsHandle {
public:
    explicit TXlsHandle(const QString& path) { status_ = freexl_open(path.toLocal8Bit().constData(), &handle_); }
    ~TXlsHandle()
    {
        if (handle_)
            freexl_close(handle_);
    }
    TXlsHandle(const TXlsHandle&) = delete;
    TXlsHandle& operator=(const TXlsHandle&) = delete;

    bool IsOpen() const { return status_ == FREEXL_OK && handle_; }
    const void* Get() const { return handle_; }

private:
    const void* handle_ = nullptr;
    int status_ = FREEXL_OK;
};

QString CellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return NumberCellText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default: return QString();
    }
}

}  // namespace

std::optional<TSheet> ReadXlsSheet(const QString& path, QString& error)
{
    TXlsHandle xls(path);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (!xls.IsOpen() || freexl_select_active_worksheet(xls.Get(), 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.Get(), &rows, &columns) != FREEXL_OK) {
        error = QStringLiteral("Таблица Excel повреждена или имеет неизвестный формат.");
        return std::nullopt;
    }
    TSheet sheet;
    const unsigned int rowLimit = std::min<unsigned int>(rows, TSheet::kMaxRows);
    const unsigned short columnLimit = std::min<unsigned short>(columns, TSheet::kMaxColumns);
    for (unsigned int row = 0; row < rowLimit; ++row)
        for (unsigned short column = 0; column < columnLimit; ++column) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(xls.Get(), row, column, &cell) == FREEXL_OK)
                sheet.SetCell(static_cast<int>(row), column, CellText(cell));
        }
    return sheet;
}
