// The periodic-restart and state-information windows: each a read-only
// text refreshed by the tool bar and by auto-poll.
#pragma once

#include "devices/DeviceWindow.h"
#include "service/PeriodicRestartLogic.h"

class QPlainTextEdit;

class TPeriodicalRestartForm : public TDeviceWindow {
    Q_OBJECT
public:
    TPeriodicalRestartForm(const TDeviceWindowContext& context, TPeriodicRestartLogic logic, const QString& station,
                           QWidget* parent = nullptr);

    // One restart step.
    void ReadFromDevice() override;
    bool MayAutoPoll() const override { return true; }

    QPlainTextEdit* Log() const { return log_; }

private:
    TPeriodicRestartLogic logic_;
    QPlainTextEdit* log_;
};

class TDebugInfoForm : public TDeviceWindow {
    Q_OBJECT
public:
    TDebugInfoForm(const TDeviceWindowContext& context, const TSelectedState& state, const QString& text,
                   QWidget* parent = nullptr);

    // Reads the text again; a failed read empties the memo.
    void ReadFromDevice() override;
    bool MayAutoPoll() const override { return true; }

    QPlainTextEdit* Memo() const { return memo_; }

private:
    void ShowStateText(const QString& text);

    TSelectedState state_;
    QPlainTextEdit* memo_;
};

// "Периодический перезапуск": opens the window for the link's selected
// station and clears the program's restart deadline. settings: the link's
// own, for the one-attempt restart.
void ShowPeriodicalRestartForm(QMdiArea& frame, const TDeviceWindowContext& context, TProtocolSettings& settings,
                               ILocalClock& clock, TRestartDeadline& deadline, const TReadyIndicator& ready);

// "Информация о состоянии": reads the text with the link's selected state
// and opens the window only when it is not empty. 0 opened, 1 not opened.
int ShowDebugInfoForm(QMdiArea& frame, const TDeviceWindowContext& context);
