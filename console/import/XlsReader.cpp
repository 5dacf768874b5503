// Legacy binary .xls files, as the earlier program wrote them.
//
// The library that parses them reads out of bounds on some damaged files,
// so it runs in a child process: the child sends the cells through a pipe,
// and a crash or a hang there costs the import, not the program.
#include "import/Spreadsheet.h"

#include <freexl.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>

namespace {

// The whole read of the child's output, not each wait, must finish within 10 seconds.
constexpr int kChildTimeoutMs = 10000;
// Caps the child's output stream at 64 MiB.
constexpr qsizetype kMaxCellBytes = 64 * 1024 * 1024;

// One cell on the pipe: row (4 bytes), column (2), kind (1), then an int
// (4), a double (8) or a text length (4) and its UTF-8 bytes.
enum TCellKind : char { ckInt = 'i', ckDouble = 'd', ckText = 't' };

// Serialises one cell at a time onto the pipe in the child; any write failure ends the child with
// status 3, which the parent counts as a failure.
class TCellWriter {
public:
    explicit TCellWriter(int fd) : fd_(fd) {}

    void Cell(unsigned int row, unsigned short column, const FreeXL_CellValue& value) {
        switch (value.type) {
        case FREEXL_CELL_INT:
            Head(row, column, ckInt);
            Raw(&value.value.int_value, sizeof value.value.int_value);
            break;
        case FREEXL_CELL_DOUBLE:
            Head(row, column, ckDouble);
            Raw(&value.value.double_value, sizeof value.value.double_value);
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        // Text, shared-string text and the date and time kinds all go out as ckText with their
        // length.
        case FREEXL_CELL_TIME: {
            // A text cell without a string is skipped rather than sent empty.
            if (!value.value.text_value)
                return;
            const uint32_t length = static_cast<uint32_t>(std::strlen(value.value.text_value));
            Head(row, column, ckText);
            Raw(&length, sizeof length);
            Raw(value.value.text_value, length);
            break;
        }
        // Empty cells and other kinds send nothing, leaving the cell empty in the parent's sheet.
        default: break;
        }
    }

private:
    void Head(uint32_t row, uint16_t column, char kind) {
        // Fields are written in the host's byte order; the reader is this same program on the same
        // machine.
        Raw(&row, sizeof row);
        Raw(&column, sizeof column);
        Raw(&kind, 1);
    }
    void Raw(const void* data, size_t size) {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t written = write(fd_, bytes, size);
            // _exit ends the child without running the exit handlers and flushing the buffers it
            // inherited by fork.
            if (written <= 0)
                _exit(3);
            bytes += written;
            size -= static_cast<size_t>(written);
        }
    }
    int fd_;
};

// The child's whole work; never returns.
[[noreturn]] void SendCells(const QByteArray& path, int fd) {
    const void* handle = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Only the first worksheet is read; failing to open it exits with status 2.
    if (freexl_open(path.constData(), &handle) != FREEXL_OK || freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        _exit(2);
    TCellWriter writer(fd);
    // Rows and columns past the sheet limits are never asked for.
    const unsigned int rowLimit = std::min<unsigned int>(rows, TSheet::kMaxRows);
    const unsigned short columnLimit = std::min<unsigned short>(columns, TSheet::kMaxColumns);
    for (unsigned int row = 0; row < rowLimit; ++row)
        for (unsigned short column = 0; column < columnLimit; ++column) {
            FreeXL_CellValue cell{};
            // A cell the library cannot read is skipped.
            if (freexl_get_cell_value(handle, row, column, &cell) == FREEXL_OK)
                writer.Cell(row, column, cell);
        }
    freexl_close(handle);
    // _exit(0) closes the pipe, which the parent sees as the end of the stream.
    _exit(0);
}

// Everything the child writes, until it closes the pipe; false on a time-out
// or an oversized stream.
bool ReadAll(int fd, QByteArray& bytes) {
    QElapsedTimer timer;
    timer.start();
    char buffer[65536];
    for (;;) {
        // left is what remains of the whole budget, so a child sending small pieces slowly still
        // times out.
        const qint64 left = kChildTimeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        // Interrupted waits and reads are retried within the same budget.
        if (ready < 0 && errno == EINTR)
            continue;
        // 0 from poll is the time-out.
        if (ready <= 0)
            return false;
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // read returns 0 once the write end is closed, whether the child finished or died; the
        // exit status decides which.
        if (count <= 0)
            return true;
        // Passing the cap fails instead of growing the buffer further.
        if (bytes.size() + count > kMaxCellBytes)
            return false;
        bytes.append(buffer, count);
    }
}

class TCellReader {
public:
    explicit TCellReader(const QByteArray& bytes) : bytes_(bytes) {}

    // False when the stream ends in the middle of a cell.
    bool Read(TSheet& sheet) {
        while (position_ < bytes_.size()) {
            uint32_t row = 0;
            uint16_t column = 0;
            char kind = 0;
            if (!Take(&row, sizeof row) || !Take(&column, sizeof column) || !Take(&kind, 1))
                return false;
            QString text;
            if (!Value(kind, text))
                return false;
            // Rows beyond the limit are clamped to kMaxRows, which SetCell then ignores; columns
            // past kMaxColumns are dropped there too.
            sheet.SetCell(static_cast<int>(std::min<uint32_t>(row, TSheet::kMaxRows)), column, text);
        }
        return true;
    }

private:
    bool Value(char kind, QString& text) {
        if (kind == ckInt) {
            int32_t number = 0;
            if (!Take(&number, sizeof number))
                return false;
            text = QString::number(number);
            return true;
        }
        if (kind == ckDouble) {
            double number = 0;
            if (!Take(&number, sizeof number))
                return false;
            text = NumberCellText(number);
            return true;
        }
        uint32_t length = 0;
        // An unknown kind, or a length longer than the bytes left, fails the whole stream.
        if (kind != ckText || !Take(&length, sizeof length) ||
            length > static_cast<uint32_t>(bytes_.size() - position_))
            return false;
        // Text arrives as exactly length UTF-8 bytes, with no terminator.
        text = QString::fromUtf8(bytes_.constData() + position_, static_cast<qsizetype>(length));
        position_ += static_cast<qsizetype>(length);
        return true;
    }

    bool Take(void* out, size_t size) {
        // The check uses the bytes left, so a truncated field never reads past the buffer.
        if (bytes_.size() - position_ < static_cast<qsizetype>(size))
            return false;
        std::memcpy(out, bytes_.constData() + position_, size);
        position_ += static_cast<qsizetype>(size);
        return true;
    }

    const QByteArray& bytes_;
    qsizetype position_ = 0;
};

}  // namespace

std::optional<TSheet> ReadXlsSheet(const QString& path, QString& error) {
    // Set first so every failure returns with it; cleared only on success.
    error = QStringLiteral("Таблица Excel повреждена или имеет неизвестный формат.");
    const QByteArray nativePath = path.toLocal8Bit();
    int pipeFds[2];
    // O_CLOEXEC keeps both ends from leaking into programs the process later executes.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(pipeFds[0]);
        // The child never returns from SendCells.
        SendCells(nativePath, pipeFds[1]);
    }
    // The parent closes its write end, or its read would never see the end of the stream.
    close(pipeFds[1]);
    QByteArray bytes;
    const bool complete = ReadAll(pipeFds[0], bytes);
    close(pipeFds[0]);
    // A time-out or overflow kills the child; waitpid below reaps it in either case.
    if (!complete)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    TSheet sheet;
    // A crash, a non-zero status, a cut stream or an incomplete read all return the preset error.
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !TCellReader(bytes).Read(sheet))
        return std::nullopt;
    error.clear();
    return sheet;
}
