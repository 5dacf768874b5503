// Schedule and correction answers of the controller through the schedule
// window's model, as a read places them: the year keeps its 372 slots, each
// slot its own date, a broken answer changes nothing, and everything the
// window draws from the result can be drawn.
#include "ScheduleModel.h"
#include "YearChart.h"
#include "messages/TC65.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TAsunoScheduleModel model(TSelectedState{}, [] { return 2025; }, {});
    const TAsunoDayList before = model.DayList();

    std::vector<uint8_t> answer{7, 0};
    answer.insert(answer.end(), data, data + size);
    TC65Response schedule = TC65Response::FromAnswer(answer);
    const TScheduleAnswer placed = model.PlaceScheduleAnswer(schedule);
    const TAsunoDayList& days = model.DayList();
    if (days.Count() != TAsunoDayList::SlotCount || (placed == TScheduleAnswer::Malformed && days != before))
        std::abort();
    for (int slot = 0; slot < days.Count(); ++slot) {
        if (TAsunoDayList::SlotIndex(days.Items(slot).Month, days.Items(slot).Day) != slot)
            std::abort();
    }
    for (int month = 0; month < TAsunoDayList::Months; ++month) {
        model.ShowMonth(month);
        for (int row = 0; row < TAsunoScheduleModel::GridRows; ++row) {
            for (int column = 0; column < TAsunoScheduleModel::GridColumns; ++column) {
                model.CellText(row, column);
                model.CellLook(row, column);
            }
        }
    }
    YearTotals(days);

    answer[1] = 3;
    TC65Response corrections = TC65Response::FromAnswer(answer);
    model.PlaceCorrectionsAnswer(corrections);
    if (model.CorrectionList().Count() > TAsunoCorrectionList::MaxCorrections)
        std::abort();
    for (int row = 0; row < TAsunoScheduleModel::CorrectionRows; ++row)
        model.CorrectionRow(row);
    return 0;
}
