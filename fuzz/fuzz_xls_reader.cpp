// The legacy .xls reader of the parameter import. The library reads files
// only, so each input goes through one temporary file.
#include "import/Spreadsheet.h"

#include "FuzzFiles.h"

#include <QDir>

#include <unistd.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_xls_reader_%1.xls").arg(getpid()));
    WriteScratchFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QString error;
    (void)ReadXlsSheet(path, error);
    return 0;
}
