// The widgets of the dial-up windows over TDialWindowsLogic: the attempt
// window "Процедура связи через модем" and the wait window "Ожидание". They
// have no parent widget, because a window parented to the main window is
// disabled with it and its cancel would not work; they stay above the main
// window as its transient windows instead.
#pragma once

#include "route/DialWindows.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QToolButton;

class TAttemptForm : public QDialog {
    Q_OBJECT
public:
    explicit TAttemptForm(std::function<void()> onCancel);
    void Show(const TAttemptView& view);

    QLabel* Label1 = nullptr;
    QProgressBar* GaugeS1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}  // only the cancel closes it

private:
    std::function<void()> onCancel_;
};

class TWaitForm : public QDialog {
    Q_OBJECT
public:
    explicit TWaitForm(std::function<void()> onCancel);
    void Show(const TWaitView& view);

    QTextEdit* txtState = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}

private:
    std::function<void()> onCancel_;
};

class TQtDialWindowsUi : public IDialWindowsUi {
public:
    // mainWindow: the window they centre on and stay above.
    TQtDialWindowsUi(TDialWindowsLogic& logic, QWidget* mainWindow);
    ~TQtDialWindowsUi() override;

    void OpenAttemptWindow(const TAttemptView& view) override;
    void UpdateAttemptWindow(const TAttemptView& view) override;
    void CloseAttemptWindow() override;
    void OpenWaitWindow(const TWaitView& view) override;
    void UpdateWaitWindow(const TWaitView& view) override;
    void CloseWaitWindow() override;

    TAttemptForm* AttemptForm() const { return attempt_.get(); }
    TWaitForm* WaitForm() const { return wait_.get(); }

private:
    void Present(QDialog& form, bool centreOnMainWindow);

    TDialWindowsLogic& logic_;
    QPointer<QWidget> mainWindow_;
    std::unique_ptr<TAttemptForm> attempt_;
    std::unique_ptr<TWaitForm> wait_;
};
