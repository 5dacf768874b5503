/*
 * Builds the countdown box by hand: the label sits at a fixed corner, the box is as wide as the
 * label plus the same margin on each side, the button is centred under the label, and the box is
 * fixed at that size. The button and both timers only forward to TCountdownLogic, which calls back
 * through the private ICountdownBox methods to set the button, run the timers and accept the
 * dialog. exec starts the count before it enters the modal loop.
 */
#include "CountdownBox.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kLabelLeft = 15;
constexpr int kLabelTop = 20;
// The toolkit's usual button width, and the box's one 10 pixels wider.
constexpr int kButtonWidth = 75 + 10;

}  // namespace

TCountdownBox::TCountdownBox(QWidget* parent, const QString& text, const QString& caption, const QString& buttonText,
                             int seconds)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), logic_(*this, buttonText, seconds) {
    setObjectName(QStringLiteral("CountdownMessage"));
    setWindowTitle(caption);
    label_ = new QLabel(text, this);
    label_->move(kLabelLeft, kLabelTop);
    label_->adjustSize();
    // A 200-pixel label gives a 230-pixel box.
    const int width = label_->width() + 2 * kLabelLeft;
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("CountdownButton"));
    const int buttonHeight = button_->sizeHint().height();
    // The button sits 20 pixels under the label, and the box ends 10 pixels under the button.
    const int buttonTop = kLabelTop + label_->height() + 20;
    button_->setGeometry((width - kButtonWidth) / 2, buttonTop, kButtonWidth, buttonHeight);
    setFixedSize(width, buttonTop + buttonHeight + 10);
    connect(button_, &QPushButton::clicked, this, [this] { logic_.Press(); });
    // The tick timer repeats until the logic stops it; the close timer fires only once.
    ticks_.setSingleShot(false);
    closeTimer_.setSingleShot(true);
    connect(&ticks_, &QTimer::timeout, this, [this] { logic_.Tick(); });
    connect(&closeTimer_, &QTimer::timeout, this, [this] { logic_.CloseTimerFired(); });
}

int TCountdownBox::exec() {
    // Start comes first because QDialog::exec blocks until Close accepts the dialog.
    logic_.Start();
    return QDialog::exec();
}

void TCountdownBox::ShowButton(const QString& text, bool enabled) {
    button_->setText(text);
    button_->setEnabled(enabled);
    if (enabled) {
        button_->setDefault(true);
        button_->setFocus();
    }
}
