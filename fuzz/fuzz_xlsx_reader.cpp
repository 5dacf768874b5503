// The .xlsx reader of the parameter import: the input is taken once as a
// whole zip archive, and once split at the first NUL into a shared-strings
// part and a sheet part, so the XML readers are reached without a valid zip.
#include "import/Spreadsheet.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    (void)ReadXlsxSheet(bytes, error);
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray shared = split < 0 ? QByteArray() : bytes.left(split);
    const QByteArray sheet = split < 0 ? bytes : bytes.mid(split + 1);
    const TSheet cells = ReadXlsxSheetPart(sheet, shared);
    for (int row = 0; row < cells.RowCount(); ++row)
        (void)cells.Cell(row, 0);
    return 0;
}
