// The device-online message box over TCountdownLogic: a label and one
// button, built without a layout as the message always looked, no close box
// in the frame; Esc and closing the frame do nothing, only the enabled
// button or the time closes it.
#pragma once

#include "CountdownLogic.h"

#include <QDialog>
#include <QTimer>

class QLabel;

class TCountdownBox : public QDialog, private ICountdownBox {
    Q_OBJECT
public:
    TCountdownBox(QWidget* parent, const QString& text, const QString& caption, const QString& buttonText, int seconds);

    QPushButton* Button() const { return button_; }
    TCountdownLogic& Logic() { return logic_; }

    // Starts the count and shows the box modally.
    int exec() override;
    void reject() override {}

private:
    void ShowButton(const QString& text, bool enabled) override;
    void StartTicks(int intervalMs) override { ticks_.start(intervalMs); }
    void StopTicks() override { ticks_.stop(); }
    void StartCloseTimer(int delayMs) override { closeTimer_.start(delayMs); }
    void StopCloseTimer() override { closeTimer_.stop(); }
    void Close() override { accept(); }

    QLabel* label_ = nullptr;
    QPushButton* button_ = nullptr;
    QTimer ticks_;
    QTimer closeTimer_;
    TCountdownLogic logic_;
};
