#include "Loger.h"

#include <QFile>
#include <QSaveFile>

TLoger::TLoger(const QString& fileName, ILogLines* lines) : fileName_(fileName), lines_(lines) {
    if (fileName_.isEmpty())
        return;
    QFile file(fileName_);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        fileLines_ = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } else if (!file.open(QIODevice::WriteOnly)) {
        return;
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

void TLoger::AddToFile(const QString& text) {
    fileLines_.append(text);
    if (fileLines_.size() > kMaxLines + kTrimCount) {
        // Rewrite the whole file without its oldest lines.
        fileLines_.remove(0, kTrimCount);
        QSaveFile file(fileName_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write((fileLines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            file.commit();
        }
        return;
    }
    QFile file(fileName_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((text + QLatin1Char('\n')).toUtf8());
}
