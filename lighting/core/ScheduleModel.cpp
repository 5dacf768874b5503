/*
 * Implements the schedule model. The year's day list is addressed by month and day through
 * TAsunoDayList::SlotIndex. The shown month and the selected day and point pick the cell that grid
 * painting, the point menu and the corrections act on. Editing calls change the day list in place,
 * while the generator replaces the day list together with the economy, work and sun tables.
 * Corrections are keyed by a point's month, day, hour and minute. Controller answers are placed
 * only after the whole answer has been parsed, and operator texts go out through the message sink
 * when one was given.
 */
#include "ScheduleModel.h"

#include "LightingTrace.h"
#include "Places.h"
#include "messages/TC65.h"

#include <cstdlib>
#include <limits>

namespace {

// One entry for each count of contactors on, 0 to 3; ScheduleColour darkens the entry by
// DarkeningPerLevel for each dimmer level.
constexpr std::array<TRgb, 4> LevelZeroColours{{{130, 190, 100}, {240, 160, 150}, {250, 100, 70}, {250, 60, 100}}};
constexpr int DarkeningPerLevel = 20;
// Precision is taken modulo this, and a zero result is lifted to 1, so the precision used lies in
// 1..60.
constexpr int MaxPrecisionRemainder = 61;
constexpr int MaxMinimumWork = 4;
constexpr int kLastSlot = TAsunoDayList::SlotCount - 1;

const QString kTooManyCorrections = QStringLiteral("Превышено максимальное число поправок!\n\rПоправка не добавлена!");

const char* const MonthNames[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                  "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

}  // namespace

// at() throws std::out_of_range for a contactor count outside 0..3. Example: two contactors on at
// level 1 gives (250, 100, 70) minus 20 each, which is (230, 80, 50).
TRgb ScheduleColour(int contactorsOn, int dimmerLevel) {
    const TRgb base = LevelZeroColours.at(contactorsOn);
    const int darker = DarkeningPerLevel * dimmerLevel;
    return {static_cast<uint8_t>(base.Red - darker), static_cast<uint8_t>(base.Green - darker),
            static_cast<uint8_t>(base.Blue - darker)};
}

QString MonthName(int month) { return QString::fromUtf8(MonthNames[month]); }

QString TimeText(int hour, int minute) {
    // Each part is zero-padded to two digits: 7 and 5 give "07:05".
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

TAsunoScheduleModel::TAsunoScheduleModel(const TSelectedState& station, YearSource year, MessageSink message)
    : stationState_(station), year_(std::move(year)), message_(std::move(message)) {
    dayList_.Fill();
}

TDayView TAsunoScheduleModel::DayView(int month, int day) const {
    // Count keeps the day's full number of points even above MaxShown; only the first MaxShown
    // times and flags are filled, and the rest stay zero.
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
    // Grid columns are 0-based and days are 1-based, hence column + 1.
    const TAsunoDay& day = dayList_.Items(TAsunoDayList::SlotIndex(shownMonth_, column + 1));
    if (row >= day.Count())
        return {};
    return TimeText(day.Items(row).GetHour(), day.Items(row).GetMinute());
}

TCellLook TAsunoScheduleModel::CellLook(int row, int column) const {
    const TAsunoDay& day = dayList_.Items(TAsunoDayList::SlotIndex(shownMonth_, column + 1));
    // A day without points paints every row in the grid default; a day with points paints the rows
    // below its last point in the button face.
    if (day.Count() == 0)
        return {TCellLook::GridDefault, {}};
    if (row >= day.Count())
        return {TCellLook::ButtonFace, {}};
    const TAsunoSwitch& point = day.Items(row);
    return {TCellLook::Table, ScheduleColour(point.ContactorsOn(), point.GetDimmer())};
}

int TAsunoScheduleModel::MoveEconomyBar(int event, int position, uint8_t dimmerLevel) {
    // The leading :: calls the free function of the same name; without it the call would resolve
    // to this member.
    return ::MoveEconomyBar(economyEvents_, event, position, dimmerLevel);
}

int TAsunoScheduleModel::ReadWholeNumber(QString& text, int fallback) {
    // The lowest int has no absolute value.
    const std::optional<int> value = WholeNumber(text);
    if (value && *value != std::numeric_limits<int>::min())
        return *value;
    // A text that is not a whole number, or is the lowest int, is reported and replaced by the
    // fallback; without a sink it is replaced silently.
    if (message_)
        message_(QString::fromUtf8("Значение должно быть целым числом. Повторите ввод."));
    return fallback;
}

void TAsunoScheduleModel::ReadGeneratorInputs(TGeneratorTexts& texts, TGeneratorInputs& inputs) {
    // Signs are dropped, so "-56" is read as 56; a field's fallback applies only when its text is
    // not a whole number.
    inputs.Latitude = std::abs(ReadWholeNumber(texts.Latitude, 56));
    inputs.Longitude = std::abs(ReadWholeNumber(texts.Longitude, 37));
    inputs.TimeZone = std::abs(ReadWholeNumber(texts.TimeZone, 3));
    inputs.Twilight = std::abs(ReadWholeNumber(texts.Twilight, 0));
    // Example: "75" gives 75 % 61 = 14, and "61" gives 0, which becomes 1.
    inputs.Precision = std::abs(ReadWholeNumber(texts.Precision, 1)) % MaxPrecisionRemainder;
    if (inputs.Precision == 0)
        inputs.Precision = 1;
    // Capped at MaxMinimumWork: "9" becomes 4.
    inputs.MinimumWorkHours = std::min(std::abs(ReadWholeNumber(texts.MinimumWork, 1)), MaxMinimumWork);

    // Each field is rewritten with the value actually used, so the operator sees "14" after typing
    // "75", or the fallback after a bad entry.
    texts.Latitude = QString::number(inputs.Latitude);
    texts.Longitude = QString::number(inputs.Longitude);
    texts.TimeZone = QString::number(inputs.TimeZone);
    texts.Twilight = QString::number(inputs.Twilight);
    texts.Precision = QString::number(inputs.Precision);
    texts.MinimumWork = QString::number(inputs.MinimumWorkHours);
}

bool TAsunoScheduleModel::GenerateYear(TGeneratorTexts& texts, const TGeneratorChoices& choices) {
    TGeneratorInputs inputs;
    // The fields are read and rewritten before the generator runs, so they stay rewritten even
    // when the generator refuses.
    ReadGeneratorInputs(texts, inputs);
    inputs.SummerTime = choices.SummerTime;
    inputs.KM1 = choices.KM1;
    inputs.KM2 = choices.KM2;
    inputs.KM3 = choices.KM3;
    inputs.Dimmer = choices.Dimmer;
    // The generator starts from the current economy events and returns its own, which replace them
    // on success.
    inputs.EconomyEvents = economyEvents_;
    inputs.Year = year_();

    TGeneratorResult result = GenerateYearSchedule(inputs);
    // On refusal no member of the model changes.
    if (!result.Schedule) {
        if (message_)
            message_(result.Error);
        return false;
    }
    TGeneratedSchedule& schedule = *result.Schedule;
    // All the generated tables are taken from one result, so the day list and the work and sun
    // tables come from the same generation.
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
    // A month the controller sent outside 0..11 is shown as its number.
    const QString month = c.Month < TAsunoDayList::Months ? MonthName(c.Month) : QString::number(c.Month);
    return {month + QLatin1Char(' ') + QString::number(c.Day), TimeText(c.Hour, c.Minute),
            QString::number(c.Correction)};
}

// ------------------------------------------------------------- selection

void TAsunoScheduleModel::SelectCell(int row, int column) {
    // Negative or too large coordinates leave the selection as it was.
    if (row < 0 || row >= GridRows || column < 0 || column >= GridColumns)
        return;
    selectedPoint_ = row;
    // selectedDay_ is 1-based. selectedPoint_ may name a row below the day's last point, which
    // SelectedPointRecord then reports as no point.
    selectedDay_ = column + 1;
}

void TAsunoScheduleModel::PressCell(int row, int column) {
    SelectCell(row, column);
    copyOffset_ = 0;
}

TAsunoDay& TAsunoScheduleModel::ShownDay(int day) { return dayList_.Items(TAsunoDayList::SlotIndex(shownMonth_, day)); }

const TAsunoSwitch* TAsunoScheduleModel::SelectedPointRecord() const {
    const TAsunoDay& day = dayList_.Items(TAsunoDayList::SlotIndex(shownMonth_, selectedDay_));
    // selectedPoint_ can reach or pass the day's count, for an empty row or after a delete; then
    // there is no point, and the calls that check this pointer do nothing.
    return selectedPoint_ < day.Count() ? &day.Items(selectedPoint_) : nullptr;
}

std::optional<TSelectedPointLook> TAsunoScheduleModel::SelectedPointLook() const {
    const TAsunoSwitch* point = SelectedPointRecord();
    if (!point)
        return std::nullopt;
    TSelectedPointLook look;
    const uint8_t contactors = point->GetContactors();
    look.ContactorOn = {(contactors & TAsunoSwitch::KM1) != 0, (contactors & TAsunoSwitch::KM2) != 0,
                        (contactors & TAsunoSwitch::KM3) != 0};
    look.Time = QStringLiteral("с  ") + TimeText(point->GetHour(), point->GetMinute()) + QStringLiteral(" ,  ") +
                MonthName(shownMonth_) + QStringLiteral("  ") + QString::number(selectedDay_);
    look.Dimmer = QStringLiteral("Диммирование: %1  ").arg(point->GetDimmer());
    look.Dimmed = point->GetDimmer() != 0;
    return look;
}

// --------------------------------------------------------------- editing

TNoticeResult TAsunoScheduleModel::TypeTime(int row, int column, const QString& text) {
    const std::optional<TClockTime> time = ClockTime(text);
    if (!time)
        return ErrorNotice(NotClockTimeText(text));
    TAsunoDay& day = ShownDay(column + 1);
    const auto hour = static_cast<uint8_t>(time->Hour);
    const auto minute = static_cast<uint8_t>(time->Minute);
    // Example: on a day with two points, typing into row 5 adds a third point at index 2, not at
    // row 5. Typing into row 1 changes the second point's time and keeps its contactors and
    // dimmer.
    if (row < day.Count()) {
        day.Items(row).SetHour(hour);
        day.Items(row).SetMinute(minute);
    } else {
        day.Add(hour, minute, 0, 0);  // refused on a day of eight points
    }
    return std::nullopt;
}

void TAsunoScheduleModel::SetContactors(uint8_t contactors) {
    if (SelectedPointRecord())
        ShownDay(selectedDay_).Items(selectedPoint_).SetContactors(contactors);
}

void TAsunoScheduleModel::SetDimmerMode(uint8_t level) {
    if (SelectedPointRecord())
        ShownDay(selectedDay_).Items(selectedPoint_).SetDimmer(level);
}

void TAsunoScheduleModel::DeletePoint() {
    if (SelectedPointRecord())
        ShownDay(selectedDay_).Delete(selectedPoint_);
}

void TAsunoScheduleModel::CopyRight() {
    // Example: with CopyOffset 0, the first press writes slot source + 1 and raises the offset to
    // 1, and the next press writes source + 2. With selected day 30 and DaysPerMonth 31, the
    // offset stops at 1 because 30 + 1 is not below 31, so further presses rewrite source + 2.
    const int source = TAsunoDayList::SlotIndex(shownMonth_, selectedDay_);
    const int target = source + copyOffset_ + 1;
    // Past the last slot nothing is copied and the offset does not move.
    if (target > kLastSlot)
        return;
    const TAsunoDay& from = dayList_.Items(source);
    TAsunoDay& to = dayList_.Items(target);
    // The target loses all its points first, then takes at most MaxPoints of the source's points,
    // each with dimmer level 0.
    to.Clear();
    for (int i = 0; i < from.Count() && i < TAsunoSwitchList::MaxPoints; ++i) {
        const TAsunoSwitch& point = from.Items(i);
        to.Add(point.GetHour(), point.GetMinute(), point.GetContactors(), 0);
    }
    if (selectedDay_ + copyOffset_ < TAsunoDayList::DaysPerMonth)
        ++copyOffset_;
}

void TAsunoScheduleModel::ClearShownMonth() {
    // Clears only the shown month's days 1..DaysPerMonth; other months and the corrections stay as
    // they are.
    for (int day = 1; day <= TAsunoDayList::DaysPerMonth; ++day)
        ShownDay(day).Clear();
}

void TAsunoScheduleModel::SortSelectedDay() { ShownDay(selectedDay_).SortByTime(); }

TNoticeResult TAsunoScheduleModel::ChoosePlace(const QString& text, const QString& zone, TGeneratorTexts& texts) const {
    const TPlaceChoice choice = ::ChoosePlace(text, zone, year_());
    if (!choice.Error.isEmpty())
        return ErrorNotice(choice.Error);
    // Only the values the choice holds are written; a field with no value keeps the typed text.
    if (choice.Latitude)
        texts.Latitude = QString::number(*choice.Latitude);
    if (choice.Longitude)
        texts.Longitude = QString::number(*choice.Longitude);
    if (choice.TimeZone)
        texts.TimeZone = QString::number(*choice.TimeZone);
    return std::nullopt;
}

// ----------------------------------------------------------- corrections

// The controller keeps a correction as a signed byte: a value outside it is
// refused rather than stored modulo 256.
TNoticeResult TAsunoScheduleModel::ReadCorrectionMinutes(const QString& text, int sign, int8_t& minutes) const {
    const std::optional<int> typed = WholeNumber(text);
    if (!typed)
        return ErrorNotice(NotWholeNumberText(text));
    // Computed in 64 bits so that sign times any int cannot overflow. Example: "128" with the
    // minus command gives -128 and is accepted, while "128" without it is refused.
    const qint64 value = qint64(sign) * *typed;
    if (value < std::numeric_limits<int8_t>::min() || value > std::numeric_limits<int8_t>::max())
        return ErrorNotice(QStringLiteral("Поправка должна быть от -128 до 127 минут."));
    minutes = static_cast<int8_t>(value);
    return std::nullopt;
}

TNoticeResult TAsunoScheduleModel::SetCorrection(const QString& minutesText, bool negative) {
    const TAsunoSwitch* point = SelectedPointRecord();
    if (!point)
        return std::nullopt;
    int8_t minutes = 0;
    // A refused entry returns before the list is touched.
    if (TNoticeResult refused = ReadCorrectionMinutes(minutesText, negative ? -1 : 1, minutes))
        return refused;
    const TCorrectionTime wanted{static_cast<uint8_t>(shownMonth_), static_cast<uint8_t>(selectedDay_),
                                 point->GetHour(), point->GetMinute(), minutes};
    // A correction is matched by date and time, not by point index, so setting the same point
    // again changes its minutes rather than adding a row.
    for (int i = 0; i < correctionList_.Count(); ++i) {
        TCorrectionTime& c = correctionList_.Items(i);
        if (c.Month == wanted.Month && c.Day == wanted.Day && c.Hour == wanted.Hour && c.Minute == wanted.Minute) {
            c.Correction = minutes;
            return std::nullopt;
        }
    }
    // Add returns a value below zero when the list is full.
    if (correctionList_.Add(wanted) < 0)
        return InformationNotice(kTooManyCorrections);
    return std::nullopt;
}

void TAsunoScheduleModel::DeletePointCorrections() {
    const TAsunoSwitch* point = SelectedPointRecord();
    if (!point)
        return;
    // Going from the end, each index still to be tested lies below every deletion made so far.
    for (int i = correctionList_.Count() - 1; i >= 0; --i) {
        const TCorrectionTime& c = correctionList_.Items(i);
        // Matched against the point's current time; a correction on the same date at another time
        // stays.
        if (c.Month == shownMonth_ && c.Day == selectedDay_ && c.Hour == point->GetHour() &&
            c.Minute == point->GetMinute())
            correctionList_.Delete(i);
    }
}

void TAsunoScheduleModel::DeleteCorrection(int row) {
    if (row >= 0 && row < correctionList_.Count())
        correctionList_.Delete(row);
}

void TAsunoScheduleModel::ZeroCorrection(int row) {
    if (row >= 0 && row < correctionList_.Count())
        correctionList_.Items(row).Correction = 0;
}

TNoticeResult TAsunoScheduleModel::TypeCorrectionMinutes(int row, const QString& text) {
    if (row < 0 || row >= correctionList_.Count())
        return std::nullopt;
    int8_t minutes = 0;
    if (TNoticeResult refused = ReadCorrectionMinutes(text, 1, minutes))
        return refused;
    correctionList_.Items(row).Correction = minutes;
    return std::nullopt;
}

// -------------------------------------------------------------- exchange

TScheduleAnswer TAsunoScheduleModel::PlaceScheduleAnswer(TC65Response& response) {
    // The day records are parsed into a local list first, so a malformed answer leaves the current
    // schedule unchanged.
    const TAsunoDayList days = response.ReadDayList();
    // An answer cut inside a day record is no schedule: placing the part
    // read would pass a broken answer off as the controller's year.
    if (response.Remaining() != 0) {
        qCDebug(lcLighting) << "schedule answer not placed:" << response.Remaining()
                            << "bytes after the last whole day record";
        return TScheduleAnswer::Malformed;
    }
    // Every slot is cleared before placing, so a date the answer lacks ends empty, as does a date
    // whose record has no points.
    for (int slot = 0; slot < dayList_.Count(); ++slot)
        dayList_.Items(slot).Clear();
    for (const TAsunoDay& day : days) {
        if (day.Count() == 0)
            continue;
        if (day.Month >= TAsunoDayList::Months || day.Day < 1 || day.Day > TAsunoDayList::DaysPerMonth) {
            qCDebug(lcLighting) << "day record dropped: day" << day.Day << "of month index" << day.Month;
            continue;
        }
        // A later record for the same date overwrites an earlier one.
        dayList_.Items(TAsunoDayList::SlotIndex(day.Month, day.Day)) = day;
    }
    // Placed is returned whenever the answer held a record, even if every record was skipped; a
    // NoRecords answer still leaves the schedule cleared.
    return days.Count() > 0 ? TScheduleAnswer::Placed : TScheduleAnswer::NoRecords;
}

void TAsunoScheduleModel::PlaceCorrectionsAnswer(TC65Response& response) {
    // Replaces the whole list, including any edits made since the last read.
    correctionList_ = response.ReadCorrectionList();
}
