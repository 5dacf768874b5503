/*
 * A status-bar label and a progress bar that size themselves around a design width. The label
 * keeps its whole text apart from what it shows and cuts it down again after each change of text
 * and each resize. Both report kStatusPartMinimum as their minimum width, so a narrow bar can
 * shrink them.
 */
#include "StatusPanel.h"

#include <QResizeEvent>

#include <algorithm>

TStatusPanel::TStatusPanel(int designWidth, QWidget* parent) : QLabel(parent), designWidth_(designWidth) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void TStatusPanel::SetPanelText(const QString& text) {
    // The same text again changes nothing and asks for no new layout.
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();  // the bar may give a longer text more room
    ShowFitted();
}

QSize TStatusPanel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // For example, a text 150 pixels wide with frame margins of 1 each and a margin of 0 gives
    // 156; with a design width of 120, the hint is 156.
    const int whole = fontMetrics().horizontalAdvance(text_) + margins.left() + margins.right() + 2 * margin() + 4;
    return {std::max(designWidth_, whole), QLabel::sizeHint().height()};
}

QSize TStatusPanel::minimumSizeHint() const { return {kStatusPartMinimum, QLabel::minimumSizeHint().height()}; }

void TStatusPanel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowFitted();
}

void TStatusPanel::ShowFitted() {
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, contentsRect().width() - 2 * margin());
    setText(shown);
    // The tool tip carries the whole text only when it had to be cut.
    setToolTip(shown == text_ ? QString() : text_);
}

TStatusProgress::TStatusProgress(int designWidth, QWidget* parent) : QProgressBar(parent), designWidth_(designWidth) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

QSize TStatusProgress::sizeHint() const { return {designWidth_, QProgressBar::sizeHint().height()}; }

QSize TStatusProgress::minimumSizeHint() const {
    return {kStatusPartMinimum, QProgressBar::minimumSizeHint().height()};
}
