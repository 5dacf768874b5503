#include "WholeFile.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

constexpr qint64 kMebibyte = 1024 * 1024;

QString SystemReason(int error) { return qt_error_string(error); }

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("папка");
    if (S_ISFIFO(mode))
        return QStringLiteral("именованный канал");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("устройство");
    if (S_ISSOCK(mode))
        return QStringLiteral("сокет");
    return QStringLiteral("особый файл");
}

// Why a file of this status is not read; empty when it may be.
QString StatusProblem(const struct stat& status, qint64 maxBytes) {
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("это не обычный файл, а %1").arg(KindOf(status.st_mode));
    if (status.st_size > maxBytes)
        return QStringLiteral("файл больше %1").arg(SizeLimitText(maxBytes));
    return {};
}

// A reason ends the operator's sentence, which brings its own full stop.
QString WithoutFullStop(QString text) {
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

bool WriteAll(int fd, const QByteArray& bytes, QString& problem) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            problem = SystemReason(count < 0 ? errno : EIO);
            return false;
        }
        written += count;
    }
    return true;
}

}  // namespace

TRegularFile TRegularFile::Open(const QString& path, qint64 maxBytes, TMode mode) {
    TRegularFile file;
    file.maxBytes_ = maxBytes;
    const QByteArray name = QFile::encodeName(path);
    // Opening some devices does something by itself (a tape rewinds), so a
    // name that shows no regular file is not even opened. The check that
    // counts is the one on the descriptor below: the name may change between.
    struct stat status {};
    if (::stat(name.constData(), &status) == 0) {
        file.size_ = S_ISREG(status.st_mode) ? status.st_size : 0;
        file.problem_ = StatusProblem(status, maxBytes);
        if (!file.problem_.isEmpty())
            return file;
    }
    const int flags = (mode == TMode::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        file.missing_ = errno == ENOENT;
        file.problem_ = file.missing_ ? QStringLiteral("файла нет") : SystemReason(errno);
        return file;
    }
    if (::fstat(fd, &status) != 0) {
        file.problem_ = SystemReason(errno);
    } else {
        file.size_ = S_ISREG(status.st_mode) ? status.st_size : 0;
        file.problem_ = StatusProblem(status, maxBytes);
    }
    if (!file.problem_.isEmpty()) {
        ::close(fd);
        return file;
    }
    // A regular file never makes a read wait; the flag only kept the open
    // from waiting, and a stream over the descriptor should not see it.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.fd_ = fd;
    return file;
}

TRegularFile::TRegularFile(TRegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      missing_(other.missing_),
      size_(other.size_),
      maxBytes_(other.maxBytes_),
      problem_(std::move(other.problem_)) {}

TRegularFile& TRegularFile::operator=(TRegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        missing_ = other.missing_;
        size_ = other.size_;
        maxBytes_ = other.maxBytes_;
        problem_ = std::move(other.problem_);
    }
    return *this;
}

TRegularFile::~TRegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<QByteArray> TRegularFile::ReadAll() {
    if (fd_ < 0)
        return std::nullopt;
    QByteArray bytes;
    // One byte more than the limit tells a file that grew past it.
    bytes.resize(std::min(size_, maxBytes_) + 1);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes_) {
                problem_ = QStringLiteral("файл больше %1").arg(SizeLimitText(maxBytes_));
                return std::nullopt;
            }
            bytes.resize(std::min(got * 2, maxBytes_ + 1));
        }
        const ssize_t count = ::pread(fd_, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            problem_ = SystemReason(errno);
            return std::nullopt;
        }
        if (count == 0)
            break;
        got += count;
    }
    bytes.resize(got);
    return bytes;
}

QString TRegularFile::DescriptorPath() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

int TRegularFile::Release() { return std::exchange(fd_, -1); }

TFileRead ReadWholeFile(const QString& path, qint64 maxBytes) {
    TRegularFile file = TRegularFile::Open(path, maxBytes);
    TFileRead read;
    read.Problem = file.Problem();
    if (file.Missing())
        return read;
    std::optional<QByteArray> bytes = file.ReadAll();
    if (!bytes) {
        read.Outcome = TFileRead::TOutcome::Refused;
        read.Problem = file.Problem();
        return read;
    }
    read.Outcome = TFileRead::TOutcome::Read;
    read.Bytes = std::move(*bytes);
    return read;
}

bool SaveWholeFile(const QString& path, const QByteArray& bytes, QString& problem, TFileRights rights) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        problem = file.errorString();
        return false;
    }
    // Narrowed before the first byte goes in: the file renamed over the
    // target keeps these rights.
    if (rights == TFileRights::OwnerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        problem = file.errorString();
        file.cancelWriting();
        return false;
    }
    // Straight to the descriptor, every write checked: through Qt's buffer a
    // full disk would only show at the commit's flush, without the system's
    // reason, and that commit renames all the same. The buffer stays empty;
    // its flush is checked all the same, so that nothing written through it
    // later can slip past.
    if (!WriteAll(file.handle(), bytes, problem)) {
        file.cancelWriting();
        return false;
    }
    if (!file.flush()) {
        problem = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        problem = file.errorString();
        return false;
    }
    return true;
}

QString FileWriteFailureText(const QString& path, const QString& problem) {
    return QStringLiteral("Не удаётся записать файл «%1»: %2.").arg(path, WithoutFullStop(problem));
}

QString FileReadRefusalText(const QString& path, const QString& problem) {
    return QStringLiteral("Файл «%1» не прочитан: %2.").arg(path, WithoutFullStop(problem));
}

QString SizeLimitText(qint64 bytes) {
    if (bytes >= kMebibyte && bytes % kMebibyte == 0)
        return QStringLiteral("%1 МБ").arg(bytes / kMebibyte);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 КБ").arg(bytes / 1024);
    return QStringLiteral("%1 байт").arg(bytes);
}
