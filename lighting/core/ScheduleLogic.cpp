/*
 * Carries out the schedule window's exchanges with the controller: reading and writing the day
 * list and the corrections. Each exchange runs inside Guarded, so a std::exception becomes two
 * information boxes. Requests go through the link with the model's station state, and answers are
 * placed into the model. The read methods report whether the model changed.
 */
#include "ScheduleLogic.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kMostDaysWritten = TAsunoDayList::DaysPerMonth;
constexpr int kLastSlot = TAsunoDayList::SlotCount - 1;

const QString kScheduleNotRead = QStringLiteral("Расписание не прочитано");
const QString kScheduleNotWritten = QStringLiteral("Расписание не записано");
const QString kCorrectionsNotRead = QStringLiteral("Поправки не прочитаны");
const QString kCorrectionsNotWritten = QStringLiteral("Поправки не записаны");
const QString kAskDayCount = QStringLiteral("Укажите число дней для записи от 1 до 31");
const QString kDayCountNotWhole = QStringLiteral("Число дней должно быть целым от 1 до 31. Повторите ввод.");

}  // namespace

// Picks the Russian noun form from the last digits: 1 and 21 take the singular form; 2-4 and 22-24
// take the few form; 11-14 and the rest take the many form.
QString DaysWrittenText(int count) {
    const int lastTwo = count % 100;
    const int last = count % 10;
    const char* suffix = " дней записано в контроллер";
    if (last == 1 && lastTwo != 11)
        suffix = " день записано в контроллер";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        suffix = " дня записано в контроллер";
    return QStringLiteral("Расписание на ") + QString::number(count) + QString::fromUtf8(suffix);
}

TAsunoScheduleLogic::TAsunoScheduleLogic(IControllerLink& link, IMessageBoxes& messages, const TSelectedState& station,
                                         TAsunoScheduleModel::YearSource year)
    : link_(link),
      messages_(messages),
      model_(station, std::move(year), [&messages](const QString& text) { messages.ShowError(text); }) {}

void TAsunoScheduleLogic::Show(const TNoticeResult& notice) {
    // An empty result shows nothing.
    if (!notice)
        return;
    if (notice->Kind == TNotice::TKind::Information)
        messages_.ShowInfo(notice->Text);
    else
        messages_.ShowError(notice->Text);
}

// Captioned, not left to the program's long name, which the window
// manager cuts in the middle.
void TAsunoScheduleLogic::ShowPlainMessage(const QString& text) { messages_.Show({kErrorCaption, text}); }

void TAsunoScheduleLogic::Guarded(const std::function<void()>& exchange, const QString& failed) {
    try {
        exchange();
    } catch (const std::exception& error) {
        messages_.ShowInfo(QStringLiteral("Исключение") + QString::fromUtf8(error.what()));
        messages_.ShowInfo(QStringLiteral("Исключение. ") + failed);
    }
}

// Returns true only when the answer was placed or had no records.
bool TAsunoScheduleLogic::ReadSchedule() {
    bool changed = false;
    Guarded(
        [&] {
            const auto response = ExecuteCommand(tc65::kReadSchedule, link_, model_.StationState());
            // Anything other than a data answer counts as a failed read and leaves the model
            // untouched.
            if (!response || response->Status != rsData) {
                ShowResponseError(messages_, response.get());
                messages_.ShowInfo(kScheduleNotRead);
                return;
            }
            switch (model_.PlaceScheduleAnswer(*response)) {
            case TScheduleAnswer::Malformed: messages_.ShowInfo(kScheduleNotRead); return;
            // An answer with no records still changes the model.
            case TScheduleAnswer::NoRecords: changed = true; return;
            case TScheduleAnswer::Placed:
                changed = true;
                messages_.ShowInfo(QStringLiteral("Расписание прочитано из контроллера"));
                return;
            }
        },
        kScheduleNotRead);
    return changed;
}

void TAsunoScheduleLogic::WriteSchedule() {
    Guarded(
        [&] {
            TC65Request request(tc65::kWriteDays);
            // The whole day list goes in one request.
            request.AddDayList(model_.DayList());
            if (WriteAcknowledged(request, link_, model_.StationState(), messages_))
                messages_.ShowInfo(QStringLiteral("Расписание записано в контроллер"));
        },
        kScheduleNotWritten);
}

void TAsunoScheduleLogic::WriteDays(QString& countText) {
    if (countText.trimmed().isEmpty()) {
        ShowPlainMessage(kAskDayCount);
        return;
    }
    const std::optional<int> typed = WholeNumber(countText);
    // INT_MIN is refused because its std::abs would overflow.
    if (!typed || *typed == std::numeric_limits<int>::min()) {
        ShowPlainMessage(kDayCountNotWhole);
        return;
    }
    // A sign is dropped, so "-5" writes 5 days.
    const int count = std::abs(*typed);
    if (count < 1 || count > kMostDaysWritten) {
        // An out-of-range count sets the text to the nearest bound, so 40 becomes 31 and 0 becomes
        // 1. The operator is then asked again, and nothing is written.
        countText = QString::number(std::clamp(count, 1, kMostDaysWritten));
        ShowPlainMessage(kAskDayCount);
        return;
    }
    // The days run on through the following 31-day slots, up to the year's
    // last slot.
    const int first = TAsunoDayList::SlotIndex(model_.ShownMonth(), model_.SelectedDay());
    // Example: starting two slots before the last with a count of 5 writes 3 days and adds the
    // year-end note.
    const int last = std::min(first + count - 1, kLastSlot);
    Guarded(
        [&] {
            for (int slot = first; slot <= last; ++slot) {
                TC65Request request(tc65::kWriteDays);
                request.AddDay(model_.DayList().Items(slot));
                // One request is sent per day; the first unacknowledged write stops the loop, and
                // no count is shown.
                if (!WriteAcknowledged(request, link_, model_.StationState(), messages_))
                    return;
            }
            const int written = last - first + 1;
            if (written == count)
                messages_.ShowInfo(DaysWrittenText(count));
            else
                messages_.ShowInfo(DaysWrittenText(written) +
                                   QStringLiteral(". Год закончился на 31 декабря, дальше дней нет."));
        },
        kScheduleNotWritten);
}

void TAsunoScheduleLogic::WriteCorrections() {
    Guarded(
        [&] {
            TC65Request request(tc65::kWriteCorrections);
            request.AddCorrectionList(model_.CorrectionList());
            // This method shows no success box of its own.
            WriteAcknowledged(request, link_, model_.StationState(), messages_);
        },
        kCorrectionsNotWritten);
}

bool TAsunoScheduleLogic::ReadCorrections() {
    bool changed = false;
    Guarded(
        [&] {
            const auto response = ExecuteCommand(tc65::kReadCorrections, link_, model_.StationState());
            // A failed read keeps the list: it may hold corrections not yet
            // written. A well-formed answer without data is an empty list.
            if (!response || response->Status == rsError) {
                ShowResponseError(messages_, response.get());
                return;
            }
            // Any status other than an error is placed, whether or not it carries data.
            model_.PlaceCorrectionsAnswer(*response);
            changed = true;
        },
        kCorrectionsNotRead);
    return changed;
}
