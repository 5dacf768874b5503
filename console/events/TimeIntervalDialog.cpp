/*
 * Builds the interval dialog from a preset. It has date and time edits for the start and the end,
 * an "all events" check box that disables those edits, and Ok and Cancel buttons. AskTimeInterval
 * runs the dialog modally. Only on Ok does it replace the caller's interval with the edits
 * combined into date-times, plus the check box's state. On cancel, the caller's interval is left
 * as it was.
 */
#include "events/TimeIntervalDialog.h"

#include "params/DialogButtons.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TTimeIntervalDialog::TTimeIntervalDialog(const TEventInterval& preset, QWidget* parent)
    : QDialog(parent),
      checkBox1_(new QCheckBox(QStringLiteral("Выбрать все (без интервала)"))),
      startDate_(new QDateEdit),
      startTime_(new QTimeEdit),
      endDate_(new QDateEdit),
      endTime_(new QTimeEdit) {
    setWindowTitle(QStringLiteral("Ввод интервала времени"));
    // Narrower, the dialog had its title cut to "Ввод ин... времени".
    KeepTitleWhole(*this);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    // Each bound of the preset is split into its date and its time of day for the edits.
    const QDateTime start = DateTimeToQDateTime(preset.Start);
    const QDateTime end = DateTimeToQDateTime(preset.End);
    startDate_->setDate(start.date());
    startTime_->setTime(start.time());
    endDate_->setDate(end.date());
    endTime_->setTime(end.time());
    for (QDateEdit* date : {startDate_, endDate_}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    for (QTimeEdit* time : {startTime_, endTime_})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    auto* group = new QGroupBox(QStringLiteral(" Интервал "));
    auto* grid = new QGridLayout(group);
    int row = 0;
    // Each bound takes three grid rows: a caption across both columns, then a date row, then a
    // time row. The start uses rows 0 to 2 and the end uses rows 3 to 5.
    for (auto [caption, date, time] :
         {std::tuple{"Начало", startDate_, startTime_}, std::tuple{"Конец", endDate_, endTime_}}) {
        auto* dateLabel = new QLabel(QStringLiteral("Дата"));
        auto* timeLabel = new QLabel(QStringLiteral("Время"));
        grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0, 1, 2);
        grid->addWidget(dateLabel, row + 1, 0);
        grid->addWidget(date, row + 1, 1);
        grid->addWidget(timeLabel, row + 2, 0);
        grid->addWidget(time, row + 2, 1);
        // The date and time labels and edits are collected so that CheckBox1Click can switch them
        // all at once. The captions are left out and stay enabled.
        intervalControls_.insert(intervalControls_.end(), {dateLabel, date, timeLabel, time});
        row += 3;
    }

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // Making Ok the default lets Enter accept the dialog.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(checkBox1_);
    layout->addWidget(group);
    layout->addWidget(buttons);

    // The signal is connected before the box is set, so a preset with All set disables the edits
    // through the toggle.
    connect(checkBox1_, &QCheckBox::toggled, this, &TTimeIntervalDialog::CheckBox1Click);
    checkBox1_->setChecked(preset.All);
    // setChecked emits toggled only when the state changes, so a preset with All clear sends no
    // signal. The direct call sets the edits' state in every case.
    CheckBox1Click();
}

void TTimeIntervalDialog::CheckBox1Click() {
    // The edits are enabled exactly while the box is unchecked.
    for (QWidget* control : intervalControls_)
        control->setEnabled(!checkBox1_->isChecked());
}

TEventInterval TTimeIntervalDialog::Interval() const {
    // The edits' bounds are returned even with the box checked. RequestedInterval later ignores
    // them when All is set.
    return {CombineDateAndTime(startDate_->date(), startTime_->time()),
            CombineDateAndTime(endDate_->date(), endTime_->time()), checkBox1_->isChecked()};
}

bool AskTimeInterval(QWidget* parent, TEventInterval& interval) {
    TTimeIntervalDialog dialog(interval, parent);
    // Cancel or closing the dialog returns false and leaves the interval untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    interval = dialog.Interval();
    return true;
}
