#include "QtMessageBoxes.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {

QMessageBox::Icon ToQt(TMessageIcon icon) {
    switch (icon) {
    case TMessageIcon::Information: return QMessageBox::Information;
    case TMessageIcon::Warning: return QMessageBox::Warning;
    case TMessageIcon::Error: return QMessageBox::Critical;
    case TMessageIcon::Question: return QMessageBox::Question;
    case TMessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

TMessageAnswer TQtMessageBoxes::Show(const TMessageBoxRequest& request) {
    const bool yesNo = request.Buttons == TMessageButtons::YesNo;
    QMessageBox box(ToQt(request.Icon), request.Caption, request.Text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent_);
    int pressed = box.exec();
    if (!yesNo)
        return TMessageAnswer::Ok;
    return pressed == QMessageBox::Yes ? TMessageAnswer::Yes : TMessageAnswer::No;
}

int TPlainTextLogLines::Count() const {
    if (!edit_ || edit_->document()->isEmpty())
        return 0;
    return edit_->document()->blockCount();
}

void TPlainTextLogLines::Append(const QString& line) {
    if (edit_)
        edit_->appendPlainText(line);
}

void TPlainTextLogLines::RemoveFirst(int count) {
    if (!edit_ || count <= 0)
        return;
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
    cursor.removeSelectedText();
}

void TPlainTextLogLines::BeginUpdate() {
    if (edit_)
        edit_->setUpdatesEnabled(false);
}

void TPlainTextLogLines::EndUpdate() {
    if (edit_)
        edit_->setUpdatesEnabled(true);
}
