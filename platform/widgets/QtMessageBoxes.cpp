#include "QtMessageBoxes.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>

#include <algorithm>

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

// Texts broken into lines by hand (the program's texts end lines with a
// carriage return) keep their lines: the box widens to the longest one, as
// far as the screen allows, instead of wrapping them again at its own width.
void KeepHardLineBreaks(QMessageBox& box, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (lines.size() < 2 || !label)
        return;
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    const QScreen* screen = box.screen();
    const int room = screen ? screen->availableGeometry().width() * 3 / 4 : widest;
    label->setMinimumWidth(std::min(widest + 2, room));
}

}  // namespace

TMessageAnswer TQtMessageBoxes::Show(const TMessageBoxRequest& request) {
    const bool yesNo = request.Buttons == TMessageButtons::YesNo;
    QString text = request.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(ToQt(request.Icon), request.Caption, text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    KeepHardLineBreaks(box, text);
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
