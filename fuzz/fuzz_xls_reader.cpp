// The legacy .xls reader of the parameter import. The library reads files
// only, so each input goes through one temporary file.
#include "import/Spreadsheet.h"

#include "ScratchFiles.h"

#include <QDir>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_xls_reader_%1.xls").arg(getpid()));
    if (!WriteScratchFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        std::abort();  // the reader would be checked on another file
    QString error;
    (void)ReadXlsSheet(path, error);
    return 0;
}
