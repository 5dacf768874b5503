#include "Loger.h"

#include "PlatformTrace.h"
#include "WholeFile.h"

#include <unistd.h>

#include <cerrno>

namespace {

// The file keeps at most 250 lines; anything far larger is no log of ours.
constexpr qint64 kMaxLogFileBytes = 4 * 1024 * 1024;

}  // namespace

TLoger::TLoger(const QString& fileName, ILogLines* lines) : fileName_(fileName), lines_(lines) {
    if (fileName_.isEmpty())
        return;
    const TFileRead read = ReadWholeFile(fileName_, kMaxLogFileBytes);
    if (read.Outcome == TFileRead::TOutcome::Refused) {
        qCDebug(lcPlatform) << "log file refused, the log goes on without it:" << fileName_ << read.Problem;
        return;
    }
    if (read.Outcome == TFileRead::TOutcome::Read) {
        fileLines_ = QString::fromUtf8(read.Bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } else {
        QString problem;
        if (!SaveWholeFile(fileName_, {}, problem)) {
            qCDebug(lcPlatform) << "log file not created, the log goes on without it:" << fileName_ << problem;
            return;
        }
    }
    fileLevels_ = 1;
}

void TLoger::Add(const QString& text, uint8_t level) {
    if (lines_) {
        lines_->Append(text);
        if (lines_->Count() > kMaxLines) {
            lines_->BeginUpdate();
            lines_->RemoveFirst(lines_->Count() - kMaxLines);
            lines_->EndUpdate();
        }
    }
    if (level & fileLevels_)
        AddToFile(text);
}

// A line that cannot be written is dropped (the pane has it all the same);
// a rewrite that fails leaves the file as it was.
void TLoger::AddToFile(const QString& text) {
    fileLines_.append(text);
    QString problem;
    if (fileLines_.size() > kMaxLines + kTrimCount) {
        // Rewrite the whole file without its oldest lines.
        fileLines_.remove(0, kTrimCount);
        if (!SaveWholeFile(fileName_, (fileLines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), problem))
            qCDebug(lcPlatform) << "log file not rewritten:" << fileName_ << problem;
        return;
    }
    // Opened as every file is, so that a FIFO put in its place cannot hold us.
    const TRegularFile file = TRegularFile::Open(fileName_, kMaxLogFileBytes, TRegularFile::TMode::ReadWrite);
    const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
    if (!file.IsOpen())
        problem = file.Problem();
    else if (::pwrite(file.Descriptor(), line.constData(), size_t(line.size()), off_t(file.Size())) != line.size())
        problem = qt_error_string(errno);
    if (!problem.isEmpty())
        qCDebug(lcPlatform) << "log line not written:" << fileName_ << problem;
}
