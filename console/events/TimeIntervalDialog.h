// "Ввод интервала времени": all events, or an interval from a start date and
// time to an end date and time.
#pragma once

#include "events/EventLog.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QTimeEdit;

class TTimeIntervalDialog : public QDialog {
    Q_OBJECT
public:
    TTimeIntervalDialog(const TEventInterval& preset, QWidget* parent = nullptr);

    TEventInterval Interval() const;

private:
    void CheckBox1Click();

    QCheckBox* checkBox1_;
    QDateEdit* startDate_;
    QTimeEdit* startTime_;
    QDateEdit* endDate_;
    QTimeEdit* endTime_;
    std::vector<QWidget*> intervalControls_;
};

// Runs the dialog modally; true on "Ok", with the interval in interval.
bool AskTimeInterval(QWidget* parent, TEventInterval& interval);
