// Every file the program and its libraries read or write by name goes
// through here, so that neither something odd in a file's place nor a full
// disk can hurt.
//
// Reading: the file is opened without blocking (a FIFO with no writer
// would hold the open for ever), checked on the opened descriptor to be a
// regular file (a link to a device such as /dev/zero, a FIFO or a folder is
// refused) and read up to a limit no real file of its kind comes near.
//
// Writing: the new content goes to a temporary file beside the target, and
// only when every byte of it went in is it renamed over the target; on any
// failure the target keeps what it held, byte for byte. (Qt's own commit
// renames even when the flush of its buffer failed, so the bytes are
// written past that buffer, each write checked, before the commit.)
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>

// A file opened by name for reading (or reading and writing), checked on its
// descriptor; the descriptor is closed with the object.
class TRegularFile {
public:
    enum class TMode { Read, ReadWrite };

    // Opens the file at path, refusing anything that is not a regular file
    // of at most maxBytes.
    static TRegularFile Open(const QString& path, qint64 maxBytes, TMode mode = TMode::Read);

    TRegularFile(TRegularFile&& other) noexcept;
    TRegularFile& operator=(TRegularFile&& other) noexcept;
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;
    ~TRegularFile();

    bool IsOpen() const { return fd_ >= 0; }
    // No file by that name (a dangling link included); Problem says so too.
    bool Missing() const { return missing_; }
    // Why the file was not opened or not read, in the operator's words.
    const QString& Problem() const { return problem_; }
    int Descriptor() const { return fd_; }
    // The size the file's status gave, also when that was too large.
    qint64 Size() const { return size_; }
    // The content from the start; nothing, with Problem set, when the read
    // fails or the file has grown past the limit since it was opened.
    std::optional<QByteArray> ReadAll();
    // The descriptor's name for a library that opens files only by name
    // ("/proc/self/fd/N"): it opens this very file. Valid while this lives.
    QString DescriptorPath() const;
    // The descriptor handed over; the caller closes it.
    int Release();

private:
    TRegularFile() = default;

    int fd_ = -1;
    bool missing_ = false;
    qint64 size_ = 0;
    qint64 maxBytes_ = 0;
    QString problem_;
};

// A file read whole: its bytes, or that there is none, or why it was refused.
struct TFileRead {
    enum class TOutcome { Read, Missing, Refused };
    TOutcome Outcome = TOutcome::Missing;
    QByteArray Bytes;
    QString Problem;  // why it was not read (Missing too)

    bool Succeeded() const { return Outcome == TOutcome::Read; }
};

TFileRead ReadWholeFile(const QString& path, qint64 maxBytes);

// The rights a rewritten file gets: those of the file it replaces (a new
// file the usual ones), or readable and writable by its owner only, from
// before its first byte (for a file holding passwords).
enum class TFileRights { Kept, OwnerOnly };

// Replaces the file's content with the bytes as described above; false with
// the system's reason when the file was left as it was.
bool SaveWholeFile(const QString& path, const QByteArray& bytes, QString& problem,
                   TFileRights rights = TFileRights::Kept);

// The operator's texts: a file not written, and a file not read (refused).
QString FileWriteFailureText(const QString& path, const QString& problem);
QString FileReadRefusalText(const QString& path, const QString& problem);

// A limit in words, as the refusals give it ("16 МБ").
QString SizeLimitText(qint64 bytes);
