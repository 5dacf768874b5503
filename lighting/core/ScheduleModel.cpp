#include "ScheduleModel.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr std::array<TRgb, 4> LevelZeroColours{{{130, 190, 100}, {240, 160, 150}, {250, 100, 70}, {250, 60, 100}}};
constexpr int DarkeningPerLevel = 20;
constexpr int MaxPrecisionRemainder = 61;
constexpr int MaxMinimumWork = 4;

const char* const MonthNames[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                  "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

}  // namespace

TRgb ScheduleColour(int contactorsOn, int dimmerLevel) {
    const TRgb base = LevelZeroColours.at(contactorsOn);
    const int darker = DarkeningPerLevel * dimmerLevel;
    return {static_cast<uint8_t>(base.Red - darker), static_cast<uint8_t>(base.Green - darker),
            static_cast<uint8_t>(base.Blue - darker)};
}

QString MonthName(int month) { return QString::fromUtf8(MonthNames[month]); }

QString TimeText(int hour, int minute) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

TAsunoScheduleModel::TAsunoScheduleModel(const TSelectedState& station, YearSource year, MessageSink message)
    : stationState_(station), year_(std::move(year)), message_(std::move(message)) {
    dayList_.Fill();
}

TDayView TAsunoScheduleModel::DayView(int month, int day) const {
    const TAsunoDay& list = dayList_.Items(TAsunoDayList::SlotIndex(month, day));
    TDayView view;
    view.Count = static_cast<uint8_t>(list.Count());
    for (int i = 0; i < list.Count() && i < TDayView::MaxShown; ++i) {
        const TAsunoSwitch& point = list.Items(i);
        view.Times[i] = {point.GetHour(), point.GetMinute()};
        view.OnFlags[i] = point.GetContactors() != 0 ? 1 : 0;
    }
    return view;
}

void TAsunoScheduleModel::ShowMonth(int month) {
    if (month >= 0 && month < TAsunoDayList::Months)
        shownMonth_ = month;
}

QString TAsunoScheduleModel::CellText(int row, int column) const {
    const TAsunoDay& day = dayList_.Items(TAsunoDayList::SlotIndex(shownMonth_, column + 1));
    if (row >= day.Count())
        return {};
    return TimeText(day.Items(row).GetHour(), day.Items(row).GetMinute());
}

TCellLook TAsunoScheduleModel::CellLook(int row, int column) const {
    const TAsunoDay& day = dayList_.Items(TAsunoDayList::SlotIndex(shownMonth_, column + 1));
    if (day.Count() == 0)
        return {TCellLook::GridDefault, {}};
    if (row >= day.Count())
        return {TCellLook::ButtonFace, {}};
    const TAsunoSwitch& point = day.Items(row);
    return {TCellLook::Table, ScheduleColour(point.ContactorsOn(), point.GetDimmer())};
}

int TAsunoScheduleModel::MoveEconomyBar(int event, int position, uint8_t dimmerLevel) {
    return ::MoveEconomyBar(economyEvents_, event, position, dimmerLevel);
}

int TAsunoScheduleModel::ReadWholeNumber(QString& text, int fallback) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    int used = fallback;
    if (ok && value > std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        used = static_cast<int>(value);
    } else if (message_) {
        message_(QString::fromUtf8("Значение должно быть целым числом. Повторите ввод."));
    }
    return used;
}

void TAsunoScheduleModel::ReadGeneratorInputs(TGeneratorTexts& texts, TGeneratorInputs& inputs) {
    inputs.Latitude = std::abs(ReadWholeNumber(texts.Latitude, 56));
    inputs.Longitude = std::abs(ReadWholeNumber(texts.Longitude, 37));
    inputs.TimeZone = std::abs(ReadWholeNumber(texts.TimeZone, 3));
    inputs.Twilight = std::abs(ReadWholeNumber(texts.Twilight, 0));
    inputs.Precision = std::abs(ReadWholeNumber(texts.Precision, 1)) % MaxPrecisionRemainder;
    if (inputs.Precision == 0)
        inputs.Precision = 1;
    inputs.MinimumWorkHours = std::min(std::abs(ReadWholeNumber(texts.MinimumWork, 1)), MaxMinimumWork);

    texts.Latitude = QString::number(inputs.Latitude);
    texts.Longitude = QString::number(inputs.Longitude);
    texts.TimeZone = QString::number(inputs.TimeZone);
    texts.Twilight = QString::number(inputs.Twilight);
    texts.Precision = QString::number(inputs.Precision);
    texts.MinimumWork = QString::number(inputs.MinimumWorkHours);
}

bool TAsunoScheduleModel::GenerateYear(TGeneratorTexts& texts, const TGeneratorChoices& choices) {
    TGeneratorInputs inputs;
    ReadGeneratorInputs(texts, inputs);
    inputs.SummerTime = choices.SummerTime;
    inputs.KM1 = choices.KM1;
    inputs.KM2 = choices.KM2;
    inputs.KM3 = choices.KM3;
    inputs.Dimmer = choices.Dimmer;
    inputs.EconomyEvents = economyEvents_;
    inputs.Year = year_();

    TGeneratorResult result = GenerateYearSchedule(inputs);
    if (!result.Schedule) {
        if (message_)
            message_(result.Error);
        return false;
    }
    TGeneratedSchedule& schedule = *result.Schedule;
    dayList_ = std::move(schedule.Days);
    economyEvents_ = schedule.EconomyEvents;
    workEvents_ = schedule.WorkEvents;
    workEventCount_ = schedule.WorkEventCount;
    sunRiseHours_ = schedule.SunRiseHours;
    sunSetHours_ = schedule.SunSetHours;
    return true;
}

QStringList TAsunoScheduleModel::CorrectionRow(int row) const {
    if (row >= correctionList_.Count())
        return {QString(), QString(), QString()};
    const TCorrectionTime& c = correctionList_.Items(row);
    const QString date = c.Month < TAsunoDayList::Months
                             ? MonthName(c.Month) + QLatin1Char(' ') + QString::number(c.Day)
                             : QString::number(c.Day);
    return {date, TimeText(c.Hour, c.Minute), QString::number(c.Correction)};
}
