// The schedule window's work with the controller and the operator: the five
// schedule requests (read and write the year, write some days, write and
// read the corrections), all sent for the window's own station, and the
// boxes that report them. What an answer does to the schedule is decided by
// the model.
#pragma once

#include "ScheduleModel.h"

#include "MessageBoxes.h"
#include "core/ControllerLink.h"

#include <functional>

// "Расписание на " N " день/дня/дней записано в контроллер".
QString DaysWrittenText(int count);

class TAsunoScheduleLogic {
public:
    TAsunoScheduleLogic(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& station,
                        TAsunoScheduleModel::YearSource year);

    TAsunoScheduleModel& Model() { return model_; }
    const TAsunoScheduleModel& Model() const { return model_; }

    // Shows what an operation of the model has to say, if anything.
    void Show(const TNoticeResult& notice);

    // Each returns whether the model changed.
    bool ReadSchedule();
    void WriteSchedule();
    // "Записать дни": the number of days in countText (rewritten to 1 or 31
    // when out of range) from the selected day on, one request a day.
    void WriteDays(QString& countText);
    void WriteCorrections();
    bool ReadCorrections();

private:
    // Runs one exchange; an exception on the way is shown with its text and
    // then "Исключение. " + failed.
    void Guarded(const std::function<void()>& exchange, const QString& failed);
    void ShowPlainMessage(const QString& text);

    IControllerLink& link_;
    IMessageBoxes& messages_;
    TAsunoScheduleModel model_;
};
