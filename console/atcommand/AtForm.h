// The AT console: a memo of AT commands sent line by line to the
// controller's GSM module and a memo of its answers.
#pragma once

#include "atcommand/AtConsoleLogic.h"
#include "devices/DeviceWindow.h"

class QPlainTextEdit;

class TAtForm : public TDeviceWindow {
    Q_OBJECT
public:
    TAtForm(const TDeviceWindowContext& context, ILocalClock& clock, const TSelectedState& state,
            QWidget* parent = nullptr);

    // Both run the command memo.
    void ReadFromDevice() override { Run(); }
    void WriteToDevice() override { Run(); }

    QPlainTextEdit* Commands() const { return commands_; }
    QPlainTextEdit* Results() const { return results_; }
    QString RunTimeText() const;

private:
    void Run();
    void ShowAnswers();

    TAtConsoleLogic logic_;
    QLabel* runTime_;
    QPlainTextEdit* commands_;
    QPlainTextEdit* results_;
};

// "AT-команды": opens the window maximised for the link's selected station; no request.
void ShowAtForm(QMdiArea& frame, const TDeviceWindowContext& context, ILocalClock& clock);
