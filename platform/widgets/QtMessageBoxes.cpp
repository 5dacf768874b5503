#include "QtMessageBoxes.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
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

// As wide as wanted, as far as the screen allows.
int Room(const QMessageBox& box, int wanted) {
    const QScreen* screen = box.screen();
    return screen ? std::min(wanted, screen->availableGeometry().width() * 3 / 4) : wanted;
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
    label->setMinimumWidth(Room(box, widest + 2));
}

// The window manager writes the caption in bold across the title bar, beside
// the frame's icon and its three buttons, and cuts a caption wider than the
// room left in the middle ("Инфо… ация" over "Данные записаны."): the box is
// made wide enough for its caption. The icon, the buttons and the gaps
// beside them take about five title bars' heights.
void MakeRoomForCaption(QMessageBox& box, const QString& caption) {
    auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"));
    if (caption.isEmpty() || !buttons || !box.layout())
        return;
    QFont bold = box.font();
    bold.setBold(true);
    QStyleOptionTitleBar title;
    title.initFrom(&box);
    const int frame = 5 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, &box);
    const int wanted = QFontMetrics(bold).horizontalAdvance(caption) + frame;
    const QMargins margins = box.layout()->contentsMargins();
    // The buttons' row spans the box: its least width widens the box.
    buttons->setMinimumWidth(Room(box, wanted) - margins.left() - margins.right());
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
    MakeRoomForCaption(box, request.Caption);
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
